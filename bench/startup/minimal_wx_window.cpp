// The yardstick of the start-up benchmark: a wx program that opens one empty window and nothing else.
#include <wx/wx.h>

class MinimalApp : public wxApp {
public:
    bool OnInit() override {
        (new wxFrame(nullptr, wxID_ANY, "Minimal"))->Show();
        return true;
    }
};

wxIMPLEMENT_APP(MinimalApp);
