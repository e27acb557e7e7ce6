// The document behind a printer DC.
#pragma once

#include <string>

#include "internal/gdi_internal.h"
#include "winprint.h"

namespace hubwin::internal {

struct PrintJob {
    std::string finalPath;  // where the document goes once ended
    std::string tempPath;   // where it is written meanwhile
    ABORTPROC abortProc = nullptr;
    bool started = false;
    bool inPage = false;
    int pages = 0;
    HFONT deviceFont = 0;  // the printer's own default font, freed with the DC
};

// Ends the document of a printer DC: kept (ok) or thrown away.
void finishPrintJob(Dc& dc, bool ok);
// The folder documents are written to.
std::string printDirectory();
// The printable area of a printer DC's page, in its pixels.
void printerPageSize(const Dc& dc, int* width, int* height);

}  // namespace hubwin::internal
