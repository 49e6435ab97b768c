// The plan details dialog, showing what a listing of the instrument's plans leaves in it.
#include "Gallery.h"
#include "plantransfer/ReceivePlans.h"

namespace {

class ListedPlans : public ReceivePlans {
protected:
    void StartListThread() override {
        ShowListed({L"(SAT)ASTRA 19E       (PROT)", L"(SAT)HOTBIRD 13E     (MOD)", L"(TER)MADRID          (PROT)",
                    L"(TER)BARCELONA       (MOD)"});
    }
};

} // namespace

GALLERY_DIALOG(274, [] { return std::make_unique<ListedPlans>(); });
