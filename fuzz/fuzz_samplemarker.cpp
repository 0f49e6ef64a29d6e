// The marker file in the user's data folder says which sample database the user's copy came
// from and which newer one the user was told about. Anyone can edit it; whatever it holds, the
// reading must be stable, and no marker may ever lead to the user's database being replaced or
// to news about the sample the user already has.

#include "fuzz/FuzzCheck.h"
#include "platform/DataFolder.h"

using namespace vt::datafolder;
using namespace vt::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SampleMarker marker = parseMarker(bytes(data, size));
    VT_FUZZ_CHECK(!marker.copied.contains(QLatin1Char('\n')) &&
                  !marker.announced.contains(QLatin1Char('\n')));
    VT_FUZZ_CHECK(parseMarker(markerText(marker)) == marker);

    for (const QString& shared :
         {QString(), marker.copied, marker.announced, QStringLiteral("other")}) {
        const SampleStep kept = sampleStep({shared, true, marker});
        VT_FUZZ_CHECK(!kept.copyDatabase);
        if (shared.isEmpty() || shared == marker.copied || shared == marker.announced)
            VT_FUZZ_CHECK(!kept.announce);
        if (kept.announce)
            VT_FUZZ_CHECK(kept.marker.announced == shared && kept.marker.copied == marker.copied);
        // Told once: the marker written after the news silences it.
        VT_FUZZ_CHECK(!sampleStep({shared, true, parseMarker(markerText(kept.marker))}).announce);

        const SampleStep missing = sampleStep({shared, false, marker});
        VT_FUZZ_CHECK(missing.copyDatabase == !shared.isEmpty() && !missing.announce);
    }
    return 0;
}
