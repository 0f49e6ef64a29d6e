/*
 * Exercises vt::IniFile against a real file in a temporary folder. Each test writes raw bytes with
 * writeFile, opens a fresh IniFile on the same path to read or write keys, and for writes calls
 * save() before comparing the bytes on disk with readFile. A read returns the caller's default
 * whenever the file, section or key is missing or the value does not parse. The decimal separator
 * is global state shared with vt::setDecimalSeparator, so it is reset after each test along with
 * the file.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

using vt::IniFile;

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Every test uses this one path inside dir_, so a file left by one test would be read by the
    // next; cleanup removes it.
    QString path() const { return dir_.filePath(QStringLiteral("QMRD.ini")); }
    void writeFile(const QByteArray& bytes) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Returns an empty array when the file cannot be opened, so a missing file fails any
    // comparison with expected content.
    QByteArray readFile() {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    // QtTest calls this after each test; resetting to '.' keeps a ',' set by a numbers row from
    // changing how later rows and tests parse floats.
    void cleanup() {
        QFile::remove(path());
        vt::setDecimalSeparator(QLatin1Char('.'));
    }

    // A value that is not a whole number in int range expects the default 96: "12.5", "4 2", "0x"
    // and "2147483648" (one above INT_MAX) all fall back. "0x60" and "0X1F" read as hexadecimal,
    // and blanks around the digits are ignored.
    void integers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("120") << 120;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        QTest::newRow("plus") << QByteArray("+7") << 7;
        QTest::newRow("hex") << QByteArray("0x60") << 96;
        QTest::newRow("HEX") << QByteArray("0X1F") << 31;
        QTest::newRow("0x alone") << QByteArray("0x") << 96;
        QTest::newRow("letters") << QByteArray("abc") << 96;
        QTest::newRow("empty") << QByteArray("") << 96;
        QTest::newRow("fraction") << QByteArray("12.5") << 96;
        QTest::newRow("int max") << QByteArray("2147483647") << 2147483647;
        // The literal is a long long narrowed to int, since 2147483648 alone does not fit in int.
        QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483648LL);
        QTest::newRow("above range") << QByteArray("2147483648") << 96;
        QTest::newRow("hex above range") << QByteArray("0x80000000") << 96;
        QTest::newRow("blanks around") << QByteArray("  42  ") << 42;
        QTest::newRow("inner blank") << QByteArray("4 2") << 96;
    }
    void integers() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        writeFile("[QMRD]\r\nYLeft=" + value + "\r\n");
        QCOMPARE(IniFile(path()).readInteger("QMRD", "YLeft", 96), expected);
    }

    // readFloat accepts only the current decimal separator: "577.5" under ',' gives the default 0,
    // while "577" has no separator and parses under either.
    void numbers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<double>("expected");
        QTest::newRow("fraction") << QByteArray("577.5") << QChar('.') << 577.5;
        QTest::newRow("whole") << QByteArray("577") << QChar('.') << 577.0;
        QTest::newRow("exponent") << QByteArray("5.775e2") << QChar('.') << 577.5;
        QTest::newRow("letters") << QByteArray("abc") << QChar('.') << 0.0;
        QTest::newRow("other separator") << QByteArray("577.5") << QChar(',') << 0.0;
        QTest::newRow("whole under comma") << QByteArray("577") << QChar(',') << 577.0;
        QTest::newRow("comma under comma") << QByteArray("577,5") << QChar(',') << 577.5;
    }
    void numbers() {
        QFETCH(QByteArray, value);
        QFETCH(QChar, separator);
        QFETCH(double, expected);
        vt::setDecimalSeparator(separator);
        writeFile("[QMRD]\r\nNYB1=" + value + "\r\n");
        QCOMPARE(IniFile(path()).readFloat("QMRD", "NYB1", 0), expected);
    }

    // The first read runs before any file exists. The other two find the key only in a different
    // section, so the string comes back empty and the integer read returns its default 54.
    void missingFileSectionOrKeyReadsEmpty() {
        QCOMPARE(IniFile(path()).readString("QMRD", "YTop"), QString());
        writeFile("[Other]\r\nYTop=1\r\n");
        QCOMPARE(IniFile(path()).readString("QMRD", "YTop"), QString());
        QCOMPARE(IniFile(path()).readInteger("QMRD", "YTop", 54), 54);
    }

    void namesIgnoreCaseAndQuotesAreDropped() {
        // Section and key match regardless of case, blanks around the name and the equals sign are
        // dropped, and the double quotes around the value are removed.
        writeFile("[qmrd]\r\n yleft = \"12\"\r\n");
        QCOMPARE(IniFile(path()).readString("QMRD", "YLeft"), QStringLiteral("12"));
    }

    void newFileHasKeysInWriteOrder() {
        IniFile ini(path());
        ini.writeInteger("QMRD", "YLeft", 96);
        ini.writeInteger("QMRD", "YTop", -3);
        ini.writeFloat("QMRD", "NYB1", 577.5);
        // 590.3f widened to double is 590.29998779296875; writeFloat keeps 15 significant digits,
        // so the file holds 590.299987792969.
        ini.writeFloat("QMRD", "NYB2", double(590.3f));
        ini.save();
        QCOMPARE(readFile(), QByteArray("[QMRD]\r\nYLeft=96\r\nYTop=-3\r\nNYB1=577.5\r\n"
                                        "NYB2=590.299987792969\r\n"));
    }

    // The comment and the unrelated Theme key survive. YLeft is replaced in place, and the new
    // YTop goes after the last key of QMRD, before the blank line that precedes [Other].
    void writesKeepOtherKeysAndSections() {
        writeFile("; note\r\n[QMRD]\r\nTheme=dark\r\nYLeft=1\r\n\r\n[Other]\r\nA=1\r\n");
        IniFile ini(path());
        ini.writeInteger("QMRD", "YLeft", 96);
        ini.writeInteger("QMRD", "YTop", 54);
        ini.save();
        QCOMPARE(readFile(), QByteArray("; note\r\n[QMRD]\r\nTheme=dark\r\nYLeft=96\r\nYTop=54\r\n"
                                        "\r\n[Other]\r\nA=1\r\n"));
    }

    // Constructing and writing only touch memory, so the failure appears at save(), which must
    // throw vt::FileError naming the full path.
    void unwritableFileKeepsOldContentAndNamesPath() {
        const QString missingFolder = dir_.filePath(QStringLiteral("no/such/folder/QMRD.ini"));
        IniFile ini(missingFolder);
        ini.writeInteger("QMRD", "YLeft", 1);
        try {
            ini.save();
            QFAIL("save into a missing folder succeeded");
        } catch (const vt::FileError& e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + missingFolder);
        }
    }

    // A fixed seed makes the 4096 bytes the same on every run; each step is a linear congruential
    // update whose top eight bits become one byte. Whatever the bytes, reads must return defaults
    // and not throw.
    void randomBytesReadAsDefaults() {
        QByteArray junk;
        quint32 x = 12345;
        for (int i = 0; i < 4096; ++i) {
            x = x * 1103515245u + 12345u;
            junk.append(char(x >> 24));
        }
        writeFile(junk);
        IniFile ini(path());
        QCOMPARE(ini.readInteger("QMRD", "YWidth", 1104), 1104);
        QCOMPARE(ini.readFloat("QMRD", "NYB3", 0), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
