// set's temperature and brightness: the shared value parsers hold them.
#pragma once

#include "value_parsers.h"
