// The black-and-white warning that page preparation shows before it prepares a two-level picture: such
// pictures read less well than grey ones. Its check box keeps the warning coming.
#pragma once

// Modal; returns when OK is pressed, with the check box's state in the "Show BWWarning dialog" setting.
void ImagePrepDialog();
