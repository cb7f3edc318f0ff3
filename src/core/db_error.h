#pragma once
// The failure of a statement on the book file, as the book file and its record set throw it.

#include <stdexcept>
#include <string>

namespace core {

// A failure of the database engine; what() is its description.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& what, int code = 0) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

}  // namespace core
