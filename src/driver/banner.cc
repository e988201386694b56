/*
 * Holds the start-up banner as one constant text, each line closed by CR LF.
 */
#include "driver/banner.h"

namespace syllabra {

const std::string_view kBanner =
    "\r\n"
    "K7300/SYLLABRA EXCEPTION COMPILER  Version 1.3\r\n"
    "Copyright (C) 2026 The K7300/SYLLABRA Exception Compiler Authors.\r\n"
    "All rights reserved.\r\n"
    "\r\n";

}  // namespace syllabra
