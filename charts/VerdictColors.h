#pragma once

// The three verdicts of a fitting row and the one colour each has wherever a feature draws
// them (the result map, the plan), so a colour always means the same verdict.

#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace vt {

enum class Verdict { Try, Apply, Safe };

// The verdict's word as the result grid writes it at the start of its text.
inline QString verdictWord(Verdict verdict) {
    switch (verdict) {
        case Verdict::Try:
            return QStringLiteral("尝试");
        case Verdict::Apply:
            return QStringLiteral("可报");
        case Verdict::Safe:
            return QStringLiteral("稳妥");
    }
    return {};
}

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

inline constexpr std::array<Verdict, 3> kVerdicts = {Verdict::Try, Verdict::Apply, Verdict::Safe};

// The verdict a result cell's text starts with ("可报,录取概率约 90%"); nullopt for other text.
inline std::optional<Verdict> verdictOfText(const QString& text) {
    for (Verdict verdict : kVerdicts)
        if (text.startsWith(verdictWord(verdict))) return verdict;
    return std::nullopt;
}

}  // namespace vt
