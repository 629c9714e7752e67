#include "Unit1.h"

// Region capture: Button_ScreenShotsClick and CaptureRegion.
namespace glyphwell {

void TForm1::Button_ScreenShotsClick() {}

void TForm1::CaptureRegion() {}

}  // namespace glyphwell
