// Input checks a sheet binds to its edits: the key filters (a refused key beeps and is dropped)
// and the swipe-interval check when an edit is left. Each takes the edit it serves, so one
// sheet's edits and another's (the door pages' intervals) share them.
//
// - edBrushSpaceKeyPress: backspace, "." and the digits pass.
// - edRepeatSpaceKeyPress: backspace and the digits pass.
//   Keys that type nothing (arrows, tab, delete) always pass.
// - edBrushSpaceExit: leaving the edit with a text that is no decimal number shows
//   "两次刷卡时间间隔输入不合法！", one above 2 seconds "两次刷卡时间间隔不能超过2秒" and the text
//   becomes "2"; either way the edit takes the focus back.
#pragma once
#include <QChar>

class QLineEdit;

namespace qv::controls {

class IUiServices;

// Whether a typed character passes the filter.
bool IntervalKeyAccepted(QChar key);  // edBrushSpaceKeyPress
bool DigitKeyAccepted(QChar key);     // edRepeatSpaceKeyPress

// Binds the handlers to `edit` for as long as it lives; `ui` must outlive it (the control's).
void BindBrushSpaceKeyPress(QLineEdit& edit, IUiServices& ui);
void BindRepeatSpaceKeyPress(QLineEdit& edit, IUiServices& ui);
void BindBrushSpaceExit(QLineEdit& edit, IUiServices& ui);

// The check of edBrushSpaceExit on that edit's text, as run when the edit is left; true when the
// text passed (nothing shown, nothing changed).
bool CheckSwipeIntervalEdit(QLineEdit& edit, IUiServices& ui);

}  // namespace qv::controls
