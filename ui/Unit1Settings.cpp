#include "Unit1.h"

// Settings and token cache: LoadSettings, LoadTokenCache, Button3Click, Button4Click.
namespace glyphwell {

void TForm1::LoadSettings() {}

void TForm1::LoadTokenCache() {}

void TForm1::Button3Click() {}

void TForm1::Button4Click() {}

}  // namespace glyphwell
