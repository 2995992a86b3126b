#include "profile/profile_name_discovery.h"

namespace ambrel {

int ComposeProfileBaseName(char* baseName) {
    baseName[0] = '\0';
    return -1;
}

int FindProfileFile(const char* /*folder*/, const char* /*baseName*/, char* fullPath) {
    fullPath[0] = '\0';
    return 0;
}

}  // namespace ambrel
