#pragma once
// The screen position handed between the main window and its pages through g_strWindowPos ("%d,%d"): the
// window being left writes its top-left corner, the window shown next moves there (keeping its size).
#include "ui/Window.h"

#include <string>

std::wstring FormatWindowPos(ax::ui::Point corner);
// Splits at the first ",": each part read as a decimal integer, blanks around it ignored; text that is not a
// number gives 0.
ax::ui::Point ParseWindowPos(const std::wstring& text);

// Writes the window's top-left corner into g_strWindowPos.
void SaveWindowPosition(const ax::ui::Window& window);
// Moves the window's top-left corner to g_strWindowPos, keeping its size.
void MoveToSavedPosition(ax::ui::Window& window);

// Shows the window and runs its show handler (WM_SHOWWINDOW), which moves a page to g_strWindowPos and makes
// the main window show the detected equipment.
void ShowWindowNotified(ax::ui::Window& window);

// The main window's title, by which the pages find it to come back.
inline constexpr wchar_t kMainWindowTitle[] = L"Ardelux 4";
// A page hands the screen back: it saves its position, hides, and shows the main window.
void ReturnToMainWindow(ax::ui::Window& page);
