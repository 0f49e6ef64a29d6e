#pragma once

// The one colour each verdict has wherever a feature draws it, so a colour always means the
// same verdict.

#include <QColor>

#include "fitting/Verdict.h"

namespace vt {

// Red for a try, amber for can-apply, green for safe; dark enough for white paper.
inline QColor verdictColor(Verdict verdict) {
    switch (verdict) {
        case Verdict::Try:
            return QColor(0xd6, 0x33, 0x2e);
        case Verdict::Apply:
            return QColor(0xe0, 0x8a, 0x00);
        case Verdict::Safe:
            return QColor(0x2e, 0x8b, 0x3e);
    }
    return {};
}

}  // namespace vt
