#pragma once
// Row views of framework bitmaps for the generator's pixel loops.

#include "OXImageView.h"

namespace VL {

class DIBitmap;

/// The view of a valid RGB bitmap (mode 2 or 3, 8 or 16 bits per channel); an invalid view
/// (null bits) for anything else. Rows are addressed through the bitmap's own row addresses,
/// so bottom-up bitmaps give a negative stride.
OXImageView imageViewOf(DIBitmap& bitmap);
OXConstImageView imageViewOf(const DIBitmap& bitmap);

} // namespace VL
