// The picture state of page preparation: the loaded picture, the shown page's holder and the preview
// and page-mark state that the scanner and the page store share with preparation.
#include "recognition/page_image_holder.h"

#include "recognition/page_pixels.h"

void* LoadedImage = nullptr;
void* ShownGreyCopy = nullptr;
PageImageHolder ShownPageImage{&PageSpriteArea, &ShownGreyCopy};
void* RecogSpriteArea = nullptr;
void* RecogSecondArea = nullptr;
PageImageHolder RecogPageImage{&RecogSpriteArea, &RecogSecondArea};

uint8_t ScanPreviewActive = 0;
LongRect ScanPreviewArea{-1, -1, -1, -1};

uint8_t ImagePrepMark = 0;
ImagePrepStateRecord ImagePrepState;

void PageImageHolder_Refresh(PageImageHolder* holder, void* const* anchor) {
    PixelPlane plane;
    if (holder == nullptr || !Plane_OfArea(anchor, holder->resolution, &plane)) {
        return;
    }
    Sprite_GetName(static_cast<const sprite_areainfo*>(*anchor), holder->spriteName, 1);
    holder->width = plane.width;
    holder->height = plane.height;
}
