// A plan file is read as it is found on disk: any bytes at all. Reading either refuses it with
// the program's file error or gives a plan that writes and reads back as the same plan.

#include "fuzz/FuzzCheck.h"
#include "plan/PlanStore.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vt::plan::StoredPlan plan;
    try {
        plan = vt::plan::fromJson(vt::fuzz::bytes(data, size));
    } catch (const vt::FileError&) {
        return 0;
    }
    const QByteArray again = vt::plan::toJson(plan);
    const vt::plan::StoredPlan back = vt::plan::fromJson(again);
    VT_FUZZ_CHECK(back.name == plan.name);
    VT_FUZZ_CHECK(back.state.choices.size() == plan.state.choices.size());
    VT_FUZZ_CHECK(vt::plan::toJson(back) == again);
    return 0;
}
