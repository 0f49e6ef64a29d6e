/*
 * Turns the stored message into the UTF-8 text that what() returns.
 */
#include "platform/Errors.h"

namespace vt {

const char* Error::what() const noexcept {
    utf8_ = message_.toUtf8();
    return utf8_.constData();
}

}  // namespace vt
