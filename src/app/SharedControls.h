#pragma once
// The controls of the main window that are reached process-wide (foundation/Globals.h names them): the port
// selector and the "Please Wait..." label.
#include "ui/Controls.h"

class CComboBox : public ax::ui::ComboBox {};
class CxStatic : public ax::ui::Label {};
