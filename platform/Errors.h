#pragma once

#include <QString>
#include <exception>

namespace vt {

// Every failure the program reports is an Error carrying the text the user sees.
class Error : public std::exception {
  public:
    explicit Error(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override;

  private:
    QString message_;
    mutable QByteArray utf8_;
};

// Raised by the database layer (channels, statements); the guarded load catches these.
class DatabaseError : public Error {
  public:
    using Error::Error;
};

// Text that must be a number and is not: "'%s' is not a valid floating point value".
class ConvertError : public Error {
  public:
    using Error::Error;
};

// Division by zero, invalid operation or overflow in the program's arithmetic.
class MathError : public Error {
  public:
    using Error::Error;
};

// A file that cannot be written ("Unable to write to %s").
class FileError : public Error {
  public:
    using Error::Error;
};

}  // namespace vt
