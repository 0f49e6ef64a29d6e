#pragma once

// The three verdicts of a fitting row, as words at the start of the result grid's text. Every
// feature that reads or names a verdict (the result map, the plan) uses these.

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

inline constexpr std::array<Verdict, 3> kVerdicts = {Verdict::Try, Verdict::Apply, Verdict::Safe};

// The verdict a result cell's text starts with ("可报,录取概率约 90%"); nullopt for other text.
inline std::optional<Verdict> verdictOfText(const QString& text) {
    for (Verdict verdict : kVerdicts)
        if (text.startsWith(verdictWord(verdict))) return verdict;
    return std::nullopt;
}

}  // namespace vt
