// The validating read: header and tag directory checked from the profile's
// bytes, then every tag read through Little CMS in the private context.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win32.h"
#include "icc/icc_profile.h"
#include "icc/icc_tag_factory.h"
#include "icc/lcms_session.h"
#include "icc/vcgt_tag.h"

namespace ambrel {
namespace {

constexpr size_t kHeaderBytes = 128;
constexpr size_t kTableStart = 132;
constexpr size_t kEntryBytes = 12;
// Little CMS refuses more tags than this; refusing them here first keeps the
// directory checks, which compare tags pairwise, short.
constexpr uint64_t kMaxTags = 100;
constexpr const char* kHeaderName = "Header";
constexpr const char* kTableName = "Tag directory";
constexpr const char* kTooMuchMemory = "Tag needs more memory than one validation may hold.";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ProfileCloser {
    void operator()(void* handle) const { cmsCloseProfile(handle); }
};

struct TagEntry {
    icSignature sig;
    uint32_t offset;
    uint32_t size;
};

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

icHeader ParseHeader(const uint8_t* p) {
    icHeader h{};
    h.size = Be32(p + 0);
    h.cmmId = Be32(p + 4);
    h.version = Be32(p + 8);
    h.deviceClass = Be32(p + 12);
    h.colorSpace = Be32(p + 16);
    h.pcs = Be32(p + 20);
    for (int i = 0; i < 6; ++i) h.date[i] = Be16(p + 24 + 2 * i);
    h.magic = Be32(p + 36);
    h.platform = Be32(p + 40);
    h.flags = Be32(p + 44);
    h.manufacturer = Be32(p + 48);
    h.model = Be32(p + 52);
    h.attributes = (uint64_t(Be32(p + 56)) << 32) | Be32(p + 60);
    h.renderingIntent = Be32(p + 64);
    h.illuminant.X = static_cast<int32_t>(Be32(p + 68));
    h.illuminant.Y = static_cast<int32_t>(Be32(p + 72));
    h.illuminant.Z = static_cast<int32_t>(Be32(p + 76));
    h.creator = Be32(p + 80);
    std::memcpy(h.profileID, p + 84, sizeof h.profileID);
    return h;
}

class Findings {
public:
    explicit Findings(std::string& report) : m_report(report) {}
    void Add(icValidateStatus status, const std::string& name, const char* message) {
        AppendReportLine(m_report, status, name, message);
        m_status = WorseStatus(m_status, status);
    }
    void Merge(icValidateStatus status) { m_status = WorseStatus(m_status, status); }
    icValidateStatus Status() const { return m_status; }
    bool Critical() const { return m_status == icValidateCriticalError; }

private:
    std::string& m_report;
    icValidateStatus m_status = icValidateOK;
};

bool NearD50(const icXYZNumber& w) {
    const double tolerance = 1.0 / 65536.0;
    return std::fabs(w.X / 65536.0 - 0.9642) <= tolerance &&
           std::fabs(w.Y / 65536.0 - 1.0) <= tolerance &&
           std::fabs(w.Z / 65536.0 - 0.8249) <= tolerance;
}

bool HasTag(const std::vector<TagEntry>& entries, const char* sig) {
    const icSignature wanted = icGetSigVal(sig);
    for (const TagEntry& e : entries) {
        if (e.sig == wanted) return true;
    }
    return false;
}

void RequireTags(const std::vector<TagEntry>& entries, std::initializer_list<const char*> sigs,
                 Findings& findings) {
    for (const char* sig : sigs) {
        if (!HasTag(entries, sig)) {
            findings.Add(icValidateWarning, GetTagSigName(icGetSigVal(sig)),
                         "Required tag is missing.");
        }
    }
}

// The tags each profile class needs; a lookup table ('A2B0') stands in for
// the matrix and curves of an input or display profile.
void CheckRequiredTags(const icHeader& header, const std::vector<TagEntry>& entries,
                       Findings& findings) {
    const icSignature cls = header.deviceClass;
    RequireTags(entries, {"desc", "cprt"}, findings);
    if (cls != icGetSigVal("link")) RequireTags(entries, {"wtpt"}, findings);

    if (cls == icGetSigVal("mntr") || cls == icGetSigVal("scnr")) {
        if (HasTag(entries, "A2B0")) return;
        if (header.colorSpace == icGetSigVal("GRAY")) {
            RequireTags(entries, {"kTRC"}, findings);
        } else {
            RequireTags(entries, {"rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"}, findings);
        }
    } else if (cls == icGetSigVal("prtr") || cls == icGetSigVal("spac")) {
        RequireTags(entries, {"A2B0", "B2A0"}, findings);
    } else if (cls == icGetSigVal("abst")) {
        RequireTags(entries, {"A2B0"}, findings);
    } else if (cls == icGetSigVal("link")) {
        RequireTags(entries, {"A2B0", "pseq"}, findings);
    } else if (cls == icGetSigVal("nmcl")) {
        RequireTags(entries, {"ncl2"}, findings);
    }
}

// Header and directory rules that need nothing but the bytes. Returns false
// when the profile cannot be read any further.
bool CheckStructure(const uint8_t* bytes, size_t size, icHeader& header,
                    std::vector<TagEntry>& entries, Findings& findings) {
    if (size < kTableStart) {
        findings.Add(icValidateCriticalError, kHeaderName,
                     "File is too short to hold a header and tag count.");
        return false;
    }
    if (size > kMaxProfileBytes) {
        findings.Add(icValidateCriticalError, kHeaderName, "File is larger than 16 MiB.");
        return false;
    }
    header = ParseHeader(bytes);
    if (header.magic != kMagicSignature) {
        findings.Add(icValidateCriticalError, kHeaderName, "Profile magic is not 'acsp'.");
        return false;
    }
    const uint64_t count = Be32(bytes + kHeaderBytes);
    if (kTableStart + count * kEntryBytes > size) {
        findings.Add(icValidateCriticalError, kTableName, "Tag table lies outside the file.");
        return false;
    }
    if (count > kMaxTags) {
        findings.Add(icValidateCriticalError, kTableName, "Tag table holds more than 100 tags.");
        return false;
    }
    entries.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes + kTableStart + i * kEntryBytes;
        const TagEntry entry{Be32(e), Be32(e + 4), Be32(e + 8)};
        if (uint64_t(entry.offset) + entry.size > size) {
            findings.Add(icValidateCriticalError, GetTagSigName(entry.sig),
                         "Tag lies outside the file.");
        }
        for (const TagEntry& other : entries) {
            if (other.sig == entry.sig) {
                findings.Add(icValidateCriticalError, GetTagSigName(entry.sig),
                             "Tag signature appears more than once.");
                break;
            }
        }
        entries.push_back(entry);
    }
    if (findings.Critical()) return false;

    if (header.size != size) {
        findings.Add(icValidateWarning, kHeaderName, "Size field does not match the file size.");
    }
    if (!NearD50(header.illuminant)) {
        findings.Add(icValidateWarning, kHeaderName, "Illuminant is not D50.");
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const TagEntry& a = entries[i];
            const TagEntry& b = entries[j];
            const bool same = a.offset == b.offset && a.size == b.size;
            const bool overlap = uint64_t(a.offset) < uint64_t(b.offset) + b.size &&
                                 uint64_t(b.offset) < uint64_t(a.offset) + a.size;
            if (overlap && !same) {
                findings.Add(icValidateWarning, GetTagSigName(a.sig),
                             "Tag overlaps another tag's data.");
                break;
            }
        }
    }
    CheckRequiredTags(header, entries, findings);
    return true;
}

// Reads one tag from the profile's bytes with the object its type calls for;
// the reader may run to the end of the file but no further.
std::unique_ptr<CIccTag> ReadTagFromBytes(icSignature type, const uint8_t* bytes, size_t size,
                                          const TagEntry& entry) {
    std::unique_ptr<CIccTag> tag(CreateTag(type));
    MemoryIccReader reader(bytes + entry.offset, size - entry.offset);
    if (!tag->Read(entry.size, &reader)) return nullptr;
    return tag;
}

constexpr icSignature kDictType = 0x64696374;  // 'dict'
constexpr icSignature kMetaTag = 0x6D657461;   // 'meta'

enum class DictArrays { Fit, TooManyRecords, NoRoom };

// Little CMS allocates a dict's offset and size arrays for the record count
// before it checks the count against the tag; when one of those allocations
// fails it frees the other through the global context, a block that is not
// the global context's (2.19.1). The private build routes such frees to the
// validation heap (lcms_free_hook.h); a system Little CMS cannot be, so a
// dict is handed to it only when its records fit the tag, as Little CMS
// would find anyway, and all its arrays fit what the validation may still
// hold.
DictArrays CheckDictArrays(const uint8_t* tag, uint32_t size, size_t room) {
    if (size < 16) return DictArrays::Fit;  // refused before anything is allocated
    const uint64_t count = Be32(tag + 8);
    const uint32_t length = Be32(tag + 12);
    if (length != 16 && length != 24 && length != 32) return DictArrays::Fit;  // likewise
    if (count * length > size - 16) return DictArrays::TooManyRecords;
    // Offsets and sizes, for name and value and, by record length, display
    // name and display value; the dict's own handle is allocated before them.
    const uint64_t arrays = count * sizeof(uint32_t) * 2 * (length / 8);
    constexpr uint64_t kHandleBytes = 4096;
    return arrays + kHandleBytes > room ? DictArrays::NoRoom : DictArrays::Fit;
}

bool HasMessage(const std::vector<LcmsMessage>& messages, uint32_t code) {
    for (const LcmsMessage& m : messages) {
        if (m.code == code) return true;
    }
    return false;
}

// Reads every tag through Little CMS and builds the profile's tag objects.
void ReadTags(LcmsSession& session, cmsHPROFILE handle, const uint8_t* bytes, size_t size,
              const std::vector<TagEntry>& entries, CIccProfile& profile, Findings& findings) {
    for (const TagEntry& entry : entries) {
        const std::string name = GetTagSigName(entry.sig);
        if (entry.size < 8) {
            findings.Add(icValidateCriticalError, name, "Tag is too short to hold its type.");
            continue;
        }
        const icSignature type = Be32(bytes + entry.offset);
        if (type == kXYZType && entry.size < 20) {
            findings.Add(icValidateCriticalError, name, "XYZ tag is shorter than 20 bytes.");
            continue;
        }

        // Little CMS reads a dict only under 'meta'; under any other signature
        // it reads nothing, so the body is no concern of the check.
        if (type == kDictType && entry.sig == kMetaTag) {
            const DictArrays dict =
                CheckDictArrays(bytes + entry.offset, entry.size, session.HeapRoom());
            if (dict == DictArrays::TooManyRecords) {
                findings.Add(icValidateCriticalError, name, "Tag has invalid structure.");
                continue;
            }
            if (dict == DictArrays::NoRoom) {
                findings.Add(icValidateCriticalError, name, kTooMuchMemory);
                continue;
            }
        }

        session.ClearMessages();
        const size_t refusedBefore = session.RefusedAllocations();
        void* read = cmsReadTag(handle, static_cast<cmsTagSignature>(entry.sig));
        if (read == nullptr && session.RefusedAllocations() != refusedBefore) {
            findings.Add(icValidateCriticalError, name, kTooMuchMemory);
            continue;
        }
        std::unique_ptr<CIccTag> tag;
        if (read != nullptr) {
            if (type == kVcgtSignature && entry.sig == kVcgtSignature) {
                // The private context's 'vcgt' handler made this object; the
                // copy keeps the gamma type for the reserved-word check.
                const auto* vcgt = static_cast<const CIccTagVcgt*>(read);
                auto copy = std::make_unique<CIccTagVcgt>(*vcgt);
                copy->m_nReserved = vcgt->m_nReserved;
                tag = std::move(copy);
            } else {
                tag = ReadTagFromBytes(type, bytes, size, entry);
            }
        } else if (HasMessage(session.Messages(), cmsERROR_UNKNOWN_EXTENSION) &&
                   !HasMessage(session.Messages(), cmsERROR_CORRUPTION_DETECTED)) {
            // Little CMS has no entry for the signature and read nothing; a
            // type reader that fails logs the corruption as well.
            findings.Add(icValidateWarning, name, "Unknown tag signature.");
            if (!IsKnownTagType(type)) findings.Add(icValidateWarning, name, "Unknown tag type.");
            tag = ReadTagFromBytes(type, bytes, size, entry);
        } else if (!session.Messages().empty()) {
            findings.Add(icValidateCriticalError, name, "Tag has invalid structure.");
            continue;
        } else if (IsKnownTagType(type)) {
            findings.Add(icValidateNonCompliant, name,
                         "Tag type is not allowed under this signature.");
            tag = ReadTagFromBytes(type, bytes, size, entry);
        } else {
            findings.Add(icValidateWarning, name, "Unknown tag type.");
            tag = ReadTagFromBytes(type, bytes, size, entry);
        }
        if (tag == nullptr) {
            findings.Add(icValidateCriticalError, name, "Tag has invalid structure.");
            continue;
        }
        profile.AttachTag(entry.sig, std::move(tag));
    }
}

}  // namespace

CIccProfile* ValidateIccProfileMemory(const void* data, size_t size, std::string& report,
                                      icValidateStatus& status) {
    report.clear();
    Findings findings(report);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr) size = 0;

    auto profile = std::make_unique<CIccProfile>();
    std::vector<TagEntry> entries;
    if (!CheckStructure(bytes, size, profile->m_Header, entries, findings)) {
        status = findings.Status();
        return nullptr;
    }

    // Little CMS drops every tag beyond a header size field smaller than the
    // file; its copy carries the true size so that it sees the same tags.
    std::vector<uint8_t> copy(bytes, bytes + size);
    const uint32_t actual = static_cast<uint32_t>(size);
    copy[0] = static_cast<uint8_t>(actual >> 24);
    copy[1] = static_cast<uint8_t>(actual >> 16);
    copy[2] = static_cast<uint8_t>(actual >> 8);
    copy[3] = static_cast<uint8_t>(actual);

    {
        LcmsSession session(bytes, size);
        // Closed before the session deletes its context, whatever throws.
        std::unique_ptr<void, ProfileCloser> handle;
        if (session.Context() != nullptr) {
            handle.reset(cmsOpenProfileFromMemTHR(session.Context(), copy.data(),
                                                  static_cast<cmsUInt32Number>(size)));
        }
        if (handle == nullptr) {
            findings.Add(icValidateCriticalError, kHeaderName,
                         "The ICC reader cannot open the profile.");
            status = findings.Status();
            return nullptr;
        }
        ReadTags(session, handle.get(), bytes, size, entries, *profile, findings);
    }

    // The reserved word is checked for the types the reader knows; a maker's
    // private type may keep anything there.
    if (!findings.Critical()) {
        for (const TagEntry& entry : entries) {
            const CIccTag* tag = profile->FindTag(entry.sig);
            if (tag != nullptr && IsKnownTagType(tag->GetType())) {
                findings.Merge(tag->Validate(entry.sig, report, profile.get()));
            }
        }
    }
    status = findings.Status();
    if (findings.Critical()) return nullptr;
    return profile.release();
}

CIccProfile* ValidateIccProfile(const char* fileName, std::string& report,
                                icValidateStatus& status) {
    std::vector<uint8_t> bytes;
    bool readable = false;
    bool oversized = false;
    if (fileName != nullptr) {
        // fopen as Windows does it: '\' separates folders in the path. Closed
        // on every way out, a failed allocation of the buffer included.
        std::unique_ptr<std::FILE, FileCloser> file(_fsopen(fileName, "rb", _SH_DENYNO));
        if (file != nullptr) {
            long length = -1;
            if (std::fseek(file.get(), 0, SEEK_END) == 0) length = std::ftell(file.get());
            if (length >= 0 && std::fseek(file.get(), 0, SEEK_SET) == 0) {
                if (static_cast<unsigned long>(length) > kMaxProfileBytes) {
                    oversized = true;
                } else {
                    bytes.resize(static_cast<size_t>(length));
                    readable =
                        std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
                }
            }
        }
    }
    if (oversized) {
        report.clear();
        AppendReportLine(report, icValidateCriticalError, kHeaderName, "File is larger than 16 MiB.");
        status = icValidateCriticalError;
        return nullptr;
    }
    if (!readable) {
        report.clear();
        AppendReportLine(report, icValidateCriticalError, kHeaderName, "File cannot be read.");
        status = icValidateCriticalError;
        return nullptr;
    }
    return ValidateIccProfileMemory(bytes.data(), bytes.size(), report, status);
}

}  // namespace ambrel
