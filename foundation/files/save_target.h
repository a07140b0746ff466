// Where a file that is written whole ends up. An export is written beside its target under a name of its
// own and renamed over the target only once complete, so that a failed run never leaves half a file. A
// target that is a link is followed, so that the file it leads to is replaced rather than the link; a
// target that is there and is not a plain file (a device such as /dev/stdout, a pipe) is written straight
// to, as renaming over it would put a file in the place of the device. A folder is written straight to as
// well, which fails with the folder's own name.
#pragma once

#include <string>

struct SaveTarget {
    std::u16string path;       // where the bytes end up: the target, or the file its links lead to
    std::u16string temporary;  // where they are written first; empty when they go straight to path

    // The file to open for writing.
    const std::u16string& WritePath() const { return temporary.empty() ? path : temporary; }
};

// The save target of target; the temporary, when there is one, is the path followed by suffix.
SaveTarget SaveTarget_For(const char16_t* target, const char16_t* suffix);
// Puts the written file in its place: renames the temporary over the path (nothing to do without one).
// false when the rename failed; the temporary is then removed.
bool SaveTarget_Finish(const SaveTarget& target);
// Removes the temporary, when there is one, after a failed write.
void SaveTarget_Abandon(const SaveTarget& target);
