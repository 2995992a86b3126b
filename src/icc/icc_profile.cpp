#include "icc/icc_profile.h"

namespace ambrel {

CIccTag* CIccProfile::FindTag(icSignature sig) {
    for (auto& entry : m_Tags) {
        if (entry.first == sig) return entry.second.get();
    }
    return nullptr;
}

const CIccTag* CIccProfile::FindTag(icSignature sig) const {
    return const_cast<CIccProfile*>(this)->FindTag(sig);
}

bool CIccProfile::AttachTag(icSignature sig, std::unique_ptr<CIccTag> tag) {
    if (tag == nullptr || FindTag(sig) != nullptr) return false;
    m_Tags.emplace_back(sig, std::move(tag));
    return true;
}

}  // namespace ambrel
