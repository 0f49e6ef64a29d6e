#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vt {

// A profile file ("[section]" lines and "key=value" lines) in the program's 8-bit text.
// Reads behave like the system's profile functions: names compare without regard to case,
// blanks around names and values are dropped, a value in matching quotes loses them, and a
// missing file, section or key reads as empty text. Writes change only the keys written:
// other keys, other sections, comments and the order of lines stay as they were. The file
// is read when the object is made and written whole by save(); nothing is cached beyond it.
class IniFile {
  public:
    explicit IniFile(const QString& path);
    // The file's bytes given directly (the fuzz target reads through this); save() writes
    // them to `path`.
    static IniFile fromBytes(const QByteArray& bytes, const QString& path = QString());

    QString readString(const QString& section, const QString& key) const;
    // "0x"/"0X" followed by hex digits, or a decimal integer with optional sign, in the
    // 32-bit signed range; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // A decimal number with the program's decimal separator (exponent allowed), as double;
    // empty text or text that does not convert gives the default.
    double readFloat(const QString& section, const QString& key, double defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeFloat(const QString& section, const QString& key, double value);

    // Writes the whole file through a temporary file and an atomic rename, so a failure
    // never leaves a torn file behind. Throws FileError "Unable to write to <path>".
    void save() const;

    QString path() const { return path_; }

  private:
    IniFile() = default;
    void parse(const QByteArray& bytes);
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    void setLine(int index, const QString& line);
    void insertLine(int index, const QString& line);

    QString path_;
    QStringList lines_;      // the lines as text, for reading
    QList<QByteArray> raw_;  // the same lines as the file's bytes, for writing
};

// The integer rule on its own (exposed for tests and fuzzing).
bool parseIniInteger(const QString& text, int& value);

}  // namespace vt
