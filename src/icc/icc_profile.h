// A profile as the loader sees it: the header, and one tag object per tag
// signature, read and validated from the profile's bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "icc/icc_tag.h"
#include "icc/icc_types.h"

namespace ambrel {

class CIccProfile {
public:
    CIccProfile() = default;
    virtual ~CIccProfile() = default;
    CIccProfile(const CIccProfile&) = delete;
    CIccProfile& operator=(const CIccProfile&) = delete;

    // The tag under sig, owned by the profile; null when there is none.
    CIccTag* FindTag(icSignature sig);
    const CIccTag* FindTag(icSignature sig) const;
    // Takes ownership; a second tag under the same signature replaces nothing.
    bool AttachTag(icSignature sig, std::unique_ptr<CIccTag> tag);
    size_t TagCount() const { return m_Tags.size(); }

    icHeader m_Header{};

private:
    std::vector<std::pair<icSignature, std::unique_ptr<CIccTag>>> m_Tags;
};

// Profiles larger than this are refused unread.
constexpr size_t kMaxProfileBytes = 16u * 1024u * 1024u;

// Reads the file once and validates it as ValidateIccProfileMemory does; a file
// that cannot be read is a critical error.
CIccProfile* ValidateIccProfile(const char* fileName, std::string& report,
                                icValidateStatus& status);

// Validates the bytes of a profile and returns it (owned by the caller) unless
// the status is icValidateCriticalError. The report is replaced by the
// findings, one line each: "<Severity>! - <tag name> - <message>\r\n".
CIccProfile* ValidateIccProfileMemory(const void* data, size_t size, std::string& report,
                                      icValidateStatus& status);

}  // namespace ambrel
