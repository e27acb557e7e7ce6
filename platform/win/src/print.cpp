// Printer DCs: documents written as PDF files through cairo, page by page,
// with the escapes and the abort procedure the print code drives them by.
#include <cairo-pdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal/gdi_internal.h"
#include "internal/print_internal.h"
#include "wingdi.h"
#include "winprint.h"
#include "winprofile.h"

namespace hubwin::internal {
namespace {

// A US Letter page at 300 dots per inch.
constexpr int kPrinterDpi = 300;
constexpr int kPageWidth = 2550;
constexpr int kPageHeight = 3300;
constexpr double kPointsPerPixel = 72.0 / kPrinterDpi;

std::string gLastPrinted;

// A file name from a document name: letters, digits, "-" and "_" only, so
// no name can leave the print folder.
std::string safeName(const char* docName) {
    std::string out;
    for (const char* p = docName ? docName : ""; *p && out.size() < 64; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c) || c == '-' || c == '_') out.push_back(static_cast<char>(c));
        else if (c == ' ' && !out.empty() && out.back() != '_') out.push_back('_');
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "document" : out;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void makeDirs(const std::string& dir) {
    std::string partial;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!partial.empty()) ::mkdir(partial.c_str(), 0777);
        }
        if (i < dir.size()) partial.push_back(dir[i]);
    }
}

// The next free "<name>.pdf", "<name>-2.pdf", ... in the folder.
std::string freePath(const std::string& dir, const std::string& base) {
    std::string path = dir + "/" + base + ".pdf";
    for (int n = 2; exists(path) && n < 10000; ++n)
        path = dir + "/" + base + "-" + std::to_string(n) + ".pdf";
    return path;
}

Dc* printerDc(HDC hdc) {
    Dc* dc = findDc(hdc);
    return dc && dc->job ? dc : nullptr;
}

// Asks the abort procedure whether to go on; false when it says stop.
bool keepGoing(Dc& dc) {
    if (!dc.job->abortProc) return true;
    return dc.job->abortProc(dc.hdc, 0) != 0;
}

}  // namespace

std::string printDirectory() {
    const char* dir = std::getenv("HUBDESK_PRINTDIR");
    if (dir && *dir) return dir;
    char windows[512];
    UINT n = GetWindowsDirectory(windows, sizeof windows);
    if (n == 0 || n >= sizeof windows) return "print";
    return std::string(windows) + "/print";
}

void printerPageSize(const Dc&, int* width, int* height) {
    *width = kPageWidth;
    *height = kPageHeight;
}

void finishPrintJob(Dc& dc, bool ok) {
    PrintJob* job = dc.job.get();
    if (!job || !job->started) return;
    // Finishing the PDF surface writes the last page if anything was drawn
    // on it since the last page break. Drawing after the end goes to a
    // scratch surface, not to the file.
    retargetDc(dc, makeImageSurface(1, 1), {0, 0, 1, 1});
    dc.scale = 1.0;
    job->started = false;
    job->inPage = false;
    if (ok && std::rename(job->tempPath.c_str(), job->finalPath.c_str()) == 0) {
        gLastPrinted = job->finalPath;
    } else {
        std::remove(job->tempPath.c_str());
    }
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

const char* hubwin::lastPrintedFile() { return gLastPrinted.c_str(); }

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void*) {
    if (driver && strcasecmp(driver, "DISPLAY") == 0)
        return createDc(Dc::Kind::Info, makeImageSurface(1, 1), {0, 0}, {0, 0, 1, 1});
    // Every printer named in WIN.INI prints to PDF; a missing part of
    // "device,driver,port" means there is no printer.
    if (!driver || !*driver || !device || !*device || !port || !*port) return 0;
    HDC hdc = createDc(Dc::Kind::Printer, makeImageSurface(1, 1), {0, 0}, {0, 0, 1, 1},
                       kPrinterDpi);
    Dc* dc = findDc(hdc);
    if (!dc) return 0;
    dc->job = std::make_unique<PrintJob>();
    // A printer's default font is its fixed-pitch device font (12-point
    // Courier), so text laid out in character columns lines up.
    dc->job->deviceFont = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                     FIXED_PITCH | FF_MODERN, "Courier");
    SelectObject(hdc, dc->job->deviceFont);
    return hdc;
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* init) {
    return CreateDC(driver, device, port, init);
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
    Dc* dc = printerDc(hdc);
    if (!dc) return SP_ERROR;
    dc->job->abortProc = proc;
    return 1;
}

int StartDoc(HDC hdc, const DOCINFO* info) {
    Dc* dc = printerDc(hdc);
    if (!dc || dc->job->started) return SP_ERROR;
    std::string dir = printDirectory();
    makeDirs(dir);
    PrintJob& job = *dc->job;
    job.finalPath = freePath(dir, safeName(info ? info->lpszDocName : nullptr));
    job.tempPath = job.finalPath + ".part";
    cairo_surface_t* pdf = cairo_pdf_surface_create(job.tempPath.c_str(),
                                                    kPageWidth * kPointsPerPixel,
                                                    kPageHeight * kPointsPerPixel);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        return SP_OUTOFDISK;
    }
    if (info && info->lpszDocName)
        cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, info->lpszDocName);
    dc->scale = kPointsPerPixel;
    retargetDc(*dc, std::make_shared<Surface>(pdf, kPageWidth, kPageHeight),
               {0, 0, kPageWidth, kPageHeight});
    job.started = true;
    job.inPage = false;
    job.pages = 0;
    return 1;
}

int StartPage(HDC hdc) {
    Dc* dc = printerDc(hdc);
    if (!dc || !dc->job->started) return SP_ERROR;
    dc->job->inPage = true;
    return 1;
}

int EndPage(HDC hdc) {
    Dc* dc = printerDc(hdc);
    if (!dc || !dc->job->started) return SP_ERROR;
    if (!keepGoing(*dc)) {
        finishPrintJob(*dc, false);
        return SP_APPABORT;
    }
    cairo_show_page(dc->cr);
    dc->job->inPage = false;
    ++dc->job->pages;
    return 1;
}

int EndDoc(HDC hdc) {
    Dc* dc = printerDc(hdc);
    if (!dc || !dc->job->started) return SP_ERROR;
    finishPrintJob(*dc, true);
    return 1;
}

int AbortDoc(HDC hdc) {
    Dc* dc = printerDc(hdc);
    if (!dc || !dc->job->started) return SP_ERROR;
    finishPrintJob(*dc, false);
    return 1;
}

int Escape(HDC hdc, int escape, int, LPCSTR inData, void* outData) {
    switch (escape) {
    case QUERYESCSUPPORT: {
        if (!inData) return 0;
        int asked;
        std::memcpy(&asked, inData, sizeof(asked));
        return asked == NEWFRAME || asked == ABORTDOC || asked == SETABORTPROC ||
               asked == STARTDOC || asked == ENDDOC || asked == GETPHYSPAGESIZE ||
               asked == QUERYESCSUPPORT;
    }
    case SETABORTPROC:
        return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<char*>(inData)));
    case STARTDOC: {
        DOCINFO info{sizeof(DOCINFO), inData, nullptr};
        int r = StartDoc(hdc, &info);
        if (r > 0) StartPage(hdc);
        return r;
    }
    case NEWFRAME: {
        int r = EndPage(hdc);
        if (r > 0) StartPage(hdc);
        return r;
    }
    case ENDDOC:
        return EndDoc(hdc);
    case ABORTDOC:
        return AbortDoc(hdc);
    case GETPHYSPAGESIZE:
        if (!outData || !printerDc(hdc)) return 0;
        static_cast<POINT*>(outData)->x = kPageWidth;
        static_cast<POINT*>(outData)->y = kPageHeight;
        return 1;
    default:
        return 0;
    }
}
