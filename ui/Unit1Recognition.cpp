#include "Unit1.h"

// The recognition request: Button2Click.
namespace glyphwell {

void TForm1::Button2Click() {}

}  // namespace glyphwell
