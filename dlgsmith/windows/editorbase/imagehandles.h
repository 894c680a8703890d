// The display handles of the image layer: a device-dependent bitmap made
// from a DIB for the screen, and an icon or cursor handle made from an icon
// image, for previews (picture controls) and the editors.
#pragma once

#include <windows.h>

#include "dlgsmith/kinds/dib.h"

namespace dlg {

// A bitmap for the screen from the header and bits; null for an empty or
// icon image.
HBITMAP CreateScreenBitmap(const DibImage& image);
// An icon (or, for a cursor image, a cursor) handle from an icon image in
// resource form; null when the system refuses it.
HICON CreateImageIcon(const DibImage& image);

}  // namespace dlg
