// Pictures and icons compiled into the program.
#pragma once
#include "toolkit/types.h"
namespace pakilo { tk::Image BuiltInPicture(); }
