// What the two windows share: their caption, fonts and credit line, and helpers that create a
// control with its name, caption and place in one step.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRect>

namespace quindle::gui {

inline constexpr char kWindowCaption[] = "Quindle beta 7";
inline constexpr char kCreditLine[] = "Quindle \xE2\x80\x93 raises the limits of gta-vc.exe";

// Window sizes are given as outer sizes of a classic desktop frame: 4-pixel borders and a
// 26-pixel title bar. Qt sizes the client area, so the frame is taken off.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 34;

// The windows' font: an 11-pixel sans serif (8 points at 96 pixels per inch), the nearest of
// the listed families that is installed.
QFont FormFont(bool bold);
// The credit line's 11-pixel serif.
QFont CreditFont();

// Places a top-level window by its outer frame position and size.
void PlaceWindow(QWidget* window, int left, int top, int outerWidth, int outerHeight);

// Every control gets its design name as objectName, so it can be found by it.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& bounds);
// Labels size themselves to their text, as the designed ones did with the designed font: at
// least the designed width, wider where the installed font needs it. Call after a font change.
void FitLabel(QLabel* label);
// A bold group heading.
QLabel* MakeHeading(QWidget* parent, const char* name, const QString& caption, const QRect& bounds);
// The centred credit line in a sunken frame at the bottom of each window.
QLabel* MakeCreditLine(QWidget* parent, const char* name, const QRect& bounds);

}  // namespace quindle::gui
