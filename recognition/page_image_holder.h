// The picture state that page preparation works on: the picture just loaded from a file or a scan, and
// the holder of a page's picture areas. The shown page's holder points at the page store's page sprite
// area, so the prepared one-bit page lands where the page store keeps it; the recognition task has a
// holder of its own.
#pragma once

#include <cstdint>

#include "documents/pictures/sprite_area.h"
#include "view/long_rect.h"

struct PageImageHolder {
    void** pageSprite = nullptr;  // anchor of the sprite area of the one-bit page
    void** greyCopy = nullptr;    // anchor of an optional 8-bit copy of the page (same size); may be null
    char spriteName[kSpriteNameBytes] = {};
    int32_t resolution = 0;  // dots per inch; the caller sets it before preparing a picture
    int32_t width = 0;       // pixels; refreshed from the page sprite after every step that replaces it
    int32_t height = 0;
};

// The sprite area into which the open command or a scan has just read a picture; PreparePageImage
// consumes it (it ends empty after a successful preparation).
extern void* LoadedImage;
// The 8-bit copy of the shown page, when one is held beside its one-bit page.
extern void* ShownGreyCopy;
// The holder of the page shown in the image window: the one that preparation fills. Its anchors are
// PageSpriteArea and ShownGreyCopy.
extern PageImageHolder ShownPageImage;
// The recognition task's holder: the page being read, in RecogSpriteArea (and RecogSecondArea beside it).
extern void* RecogSpriteArea;
extern void* RecogSecondArea;
extern PageImageHolder RecogPageImage;

// Set while a preview scan is shown; a preview is prepared but not stored.
extern uint8_t ScanPreviewActive;
// The content rectangle of the last preview scan (-1 in an edge not found).
extern LongRect ScanPreviewArea;

// The page mark that the page store copies into flag bit 12 of the stored page; preparation itself never
// raises it. The counter and the picture-loaded flag are shared with the picture loader and the scanner.
extern uint8_t ImagePrepMark;
struct ImagePrepStateRecord {
    int32_t counter = 0;
    uint8_t pictureLoaded = 0;
};
extern ImagePrepStateRecord ImagePrepState;

// Refreshes the holder's sprite name, width and height from the sprite area held by anchor (the page
// sprite, or the loaded picture while it is being prepared); unchanged when the area holds no sprite.
void PageImageHolder_Refresh(PageImageHolder* holder, void* const* anchor);
