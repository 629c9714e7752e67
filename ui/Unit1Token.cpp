#include "Unit1.h"

// The access token request: Button_GetTokenClick.
namespace glyphwell {

void TForm1::Button_GetTokenClick() {}

}  // namespace glyphwell
