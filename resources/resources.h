// Pictures and icons compiled into the program.
#pragma once
