#pragma once

// The main window's fixed places: where each control sits in its group box, and the heights
// that the docked layouts keep. TForm1::BuildLayout places the controls from this table and
// the window tests check the result against it, so the numbers live here only.

namespace glyphwell::places {

// Left, top, width and height in pixels, relative to the control's group box.
struct ControlPlace {
    int left;
    int top;
    int width;
    int height;
};

// A label's top-left corner; its size follows its text.
struct LabelPlace {
    int left;
    int top;
};

// The recognition page's top row (GroupBox1).
inline constexpr ControlPlace Button_ScreenShots{8, 25, 75, 25};
inline constexpr ControlPlace Button1{105, 25, 75, 25};
inline constexpr ControlPlace Button5{207, 25, 75, 25};
inline constexpr ControlPlace ComboBox1{304, 27, 145, 22};
inline constexpr ControlPlace Button2{470, 25, 75, 25};
inline constexpr ControlPlace Button6{568, 25, 75, 25};
inline constexpr ControlPlace Edit_SoftVer{522, 54, 121, 21};

// The settings page (GroupBox4, GroupBox5).
inline constexpr LabelPlace Label1{156, 35};
inline constexpr LabelPlace Label2{135, 62};
inline constexpr LabelPlace Label3{157, 89};
inline constexpr ControlPlace Edit_AppID{192, 32, 265, 21};
inline constexpr ControlPlace Edit_SecretKey{192, 59, 265, 21};
inline constexpr ControlPlace Edit_Token{192, 86, 265, 21};
inline constexpr ControlPlace Button4{190, 120, 75, 25};
inline constexpr ControlPlace Button_GetToken{284, 120, 75, 25};
inline constexpr ControlPlace Button3{382, 120, 75, 25};
inline constexpr LabelPlace Label5{36, 64};

// The about page (TabSheet2).
inline constexpr LabelPlace Label4{224, 224};
// The capture shortcut's line, below Label4's two lines.
inline constexpr int AboutShortcutTop = 264;

// The preview picture's resting place inside the scroll box.
inline constexpr LabelPlace Image1{5, 5};

// Heights the docked layouts keep whatever the window's size.
inline constexpr int GroupBox1Height = 66;
inline constexpr int GroupBox2Height = 239;
inline constexpr int GroupBox4Height = 177;
inline constexpr int GroupBox5Height = 144;
inline constexpr int StatusBar1Height = 19;

// The top row's least width: every button whole, with the left margin on the right too.
inline constexpr int GroupBox1LeastWidth = Button6.left + Button6.width + Button_ScreenShots.left;

// The window's size when it opens.
inline constexpr int FormWidth = 662;
inline constexpr int FormHeight = 597;

}  // namespace glyphwell::places
