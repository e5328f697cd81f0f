// Every label and about line of the open settings dialog fits its control: the text, laid out
// with the control's own font as a left-aligned static lays it out (word wrap), needs no more
// than the control's client rectangle, so nothing is cut off at the right or the bottom.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/settings_editor.h"
#include "tests/support/window_watcher.h"

namespace {

struct TextLayout {
  int id;
  std::string text;
  std::string face;  // the face Windows chose for the control's font
  RECT client{};
  RECT needed{};   // DT_CALCRECT's result: the rectangle the text takes
  SIZE oneLine{};  // the whole text on one line
  DWORD style = 0;
};

TextLayout Measure(HWND dialog, int id) {
  TextLayout layout;
  layout.id = id;
  const HWND control = GetDlgItem(dialog, id);
  layout.text = WindowText(control);
  layout.style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
  GetClientRect(control, &layout.client);
  const HDC dc = GetDC(control);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, LF_FACESIZE, face);
  layout.face = face;
  GetTextExtentPoint32A(dc, layout.text.c_str(), static_cast<int>(layout.text.size()),
                        &layout.oneLine);
  layout.needed = {0, 0, layout.client.right, 0};
  DrawTextA(dc, layout.text.c_str(), -1, &layout.needed,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_LEFT);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return layout;
}

// The labels of the fields and the swatch, the name and the four about lines; the legal and
// trademark notices are two lines high, the others one.
constexpr int kTextControls[] = {IDC_X_SCALE_LABEL,   IDC_Y_SCALE_LABEL,   IDC_Z_SCALE_LABEL,
                                 IDC_THRESHOLD_LABEL, IDC_SHARPNESS_LABEL, IDC_COLOR_LABEL,
                                 IDC_NAME_LABEL,      IDC_LEGAL_NOTICE,    IDC_CONTACT_ADDRESS,
                                 IDC_WEB_ADDRESS,     IDC_TRADEMARK_NOTICE};

TEST(SettingsDialogLabels, EachTextFitsItsControlInTheDialogFont) {
  PrivateVael vael;
  std::vector<TextLayout> layouts;
  vael.InspectOpenDialog([&](HWND dialog) {
    for (const int id : kTextControls) layouts.push_back(Measure(dialog, id));
  });
  ASSERT_EQ(layouts.size(), std::size(kTextControls)) << "the dialog did not open";
  for (const TextLayout& layout : layouts) {
    SCOPED_TRACE("control " + std::to_string(layout.id) + " \"" + layout.text + "\" in " +
                 layout.face + ": " + std::to_string(layout.oneLine.cx) +
                 " pixels on one line, needs " + std::to_string(layout.needed.right) + " x " +
                 std::to_string(layout.needed.bottom) + " pixels, has " +
                 std::to_string(layout.client.right) + " x " +
                 std::to_string(layout.client.bottom));
    EXPECT_EQ(layout.style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
    EXPECT_FALSE(layout.text.empty());
    EXPECT_LE(layout.needed.right, layout.client.right);
    EXPECT_LE(layout.needed.bottom, layout.client.bottom);
  }
}

}  // namespace
