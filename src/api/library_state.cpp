#include "api/library_state.h"

namespace ambrel {

DisplayColorContext* currentContext = nullptr;
std::FILE* heldProfileFile = nullptr;
int32_t lastErrorType = 0;

}  // namespace ambrel
