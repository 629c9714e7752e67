#include "Unit1.h"

// Picture sources: Button1Click (clipboard) and Button5Click (file).
namespace glyphwell {

void TForm1::Button1Click() {}

void TForm1::Button5Click() {}

}  // namespace glyphwell
