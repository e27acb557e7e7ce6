// Modules: the program and the shared libraries LoadLibrary opens, their
// usage counts, entry (LibMain) and exit (WEP), export and import tables
// and resources.
//
// A library is never unmapped: after the last FreeLibrary its WEP runs, its
// classes are unregistered and its instance handle dies, but the code stays
// loaded, so procedures that outlive it fail through dead handles rather
// than jump into unmapped memory, and leak reports stay readable.
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hubmodule.h"
#include "internal/handle_table.h"
#include "internal/module.h"
#include "internal/window.h"
#include "windows.h"

namespace hubwin::internal {

namespace {

// Keeps one record for the program and for each opened library, and does loading, unloading and
// lookup through it. Each binary's tables are registered under its link map, which also finds them
// again when LoadLibrary opens that binary. LoadLibrary lists the module first, then fills its
// import slots, which may load further libraries, and runs LibMain last; FreeLibrary undoes this
// once the usage count reaches zero. Instances are handles into a shared table, so lookups go
// through live() and a dead handle yields null. Tables have to be registered before a module's
// imports or exports are looked up.
constexpr WORD kDefaultHeapSize = 0x2000;

// What one binary registered about itself. The export and import tables are held by pointer, so
// they must stay in place as long as the binary is loaded. A record is kept when its module
// unloads, so a later load of the same binary still finds its tables.
struct Registration {
    const HubwinExport* exports = nullptr;
    size_t exportCount = 0;
    const HubwinImport* imports = nullptr;
    size_t importCount = 0;
    ModuleResources resources;
};

// One load of a binary. The tables are not here but in the Registration found through `map`; a
// null map finds none.
struct Module {
    HINSTANCE instance = 0;
    const link_map* map = nullptr;
    std::string path;
    std::string name;  // upper case, no extension: "KVAR4"
    // LoadLibrary calls not yet matched by FreeLibrary. It drops to 0 just before WEP runs, and
    // lookups by path or name skip the module from then on.
    int usage = 0;
    bool program = false;
    std::vector<HINSTANCE> imported;  // loaded for its imports, in load order
};

struct ModuleState {
    // Filled by static initialisers, possibly before anything else runs.
    std::map<const link_map*, Registration> registrations;
    HandleTable<Module> modules{HandleFamily::Module, 4};
    HINSTANCE program = 0;
    WORD heapSize = kDefaultHeapSize;
};

// Built on first call, so static initialisers can register tables in whatever order they run. The
// object is on the heap and is not destroyed at exit, so late calls still find it.
ModuleState& state() {
    static ModuleState* s = new ModuleState;
    return *s;
}

// Finds the binary whose loaded image contains `address`, so a caller can pass the address of
// anything it defines itself. Null when the address lies in no loaded object.
const link_map* mapOf(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
    return map;
}

std::string libraryFolder() {
    // An unset or empty variable falls through to the folder of the binary holding this very
    // function: for "/opt/hub/libwin.so" that is "/opt/hub".
    if (const char* dir = getenv("HUBDESK_LIBDIR"); dir && *dir) return dir;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) && info.dli_fname) {
        std::string self = info.dli_fname;
        size_t slash = self.find_last_of('/');
        if (slash != std::string::npos) return self.substr(0, slash);
    }
    return ".";
}

// "KNOBLIB.DLL", "knoblib.dll", "c:\\win\\knoblib.dll" -> "knoblib"; empty
// for a name that is not a plain module name.
std::string baseName(LPCSTR fileName) {
    std::string name = fileName;
    size_t sep = name.find_last_of("/\\:");
    if (sep != std::string::npos) name = name.substr(sep + 1);
    // Cuts only the last extension, so "a.b.dll" becomes "a.b", and the dot left over makes the
    // loop below refuse it.
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    for (char& c : name) {
        // The cast matters: isalnum and tolower are undefined for negative char values other than
        // EOF.
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return "";
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

const Registration* registrationOf(const Module& m) {
    auto it = state().registrations.find(m.map);
    return it == state().registrations.end() ? nullptr : &it->second;
}

// Looks an export up by name, ignoring case, or by ordinal; the first match in the table wins. The
// entry points into the registered table and may have a null proc, so callers that need the
// procedure check for that.
const HubwinExport* findExportEntry(const Module& m, LPCSTR procName) {
    const Registration* r = registrationOf(m);
    if (!r || !procName) return nullptr;
    // A value that fits in 16 bits is an ordinal, not a string: 1 >> 16 is 0, so it means ordinal
    // 1, and it must not be read as a pointer. Ordinal 0 cannot be asked for, as null was turned
    // away above.
    bool byOrdinal = (reinterpret_cast<uintptr_t>(procName) >> 16) == 0;
    WORD ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(procName));
    for (size_t i = 0; i < r->exportCount; ++i) {
        const HubwinExport& e = r->exports[i];
        if (byOrdinal ? e.ordinal == ordinal : (e.name && strcasecmp(e.name, procName) == 0))
            return &e;
    }
    return nullptr;
}

FARPROC findExport(const Module& m, LPCSTR procName) {
    const HubwinExport* e = findExportEntry(m, procName);
    return e ? e->proc : nullptr;
}

// Classes registered with an instance go with it (those still in use by a
// window stay).
void unregisterClassesOf(HINSTANCE instance) {
    for (const std::string& name : classNamesOf(instance)) UnregisterClass(name.c_str(), instance);
}

// The pointer is good only while the module stays in the table, so don't use it after `remove` or
// after a call that may unload the module.
Module* live(HINSTANCE instance) { return instance ? state().modules.get(instance) : nullptr; }

// Nulls every slot, including those a failed resolveImports never reached. The binary stays
// mapped, so its slots would otherwise keep procedures of libraries that may be freed next.
void clearImportSlots(const Module& m) {
    const Registration* r = registrationOf(m);
    for (size_t i = 0; r && i < r->importCount; ++i)
        r->imports[i].bind(r->imports[i].slot, nullptr);
}

// Frees, last first, the libraries a module loaded for its imports.
void freeImported(std::vector<HINSTANCE> imported) {
    for (auto it = imported.rbegin(); it != imported.rend(); ++it) FreeLibrary(*it);
}

// The end of a module that is loaded no more: its classes, its slots, its
// instance, then the libraries it loaded for its imports.
void unload(HINSTANCE instance) {
    Module* m = live(instance);
    if (!m) return;
    unregisterClassesOf(instance);
    clearImportSlots(*m);
    // The list must be taken out before `remove`, which may destroy the Module; `m` is not touched
    // afterwards. Freeing the imports last means this module is already gone when their WEPs run.
    std::vector<HINSTANCE> imported = std::move(m->imported);
    state().modules.remove(instance);
    freeImported(imported);
}

// Loads the libraries `m` imports from and fills its slots; false, with
// the code below 32 that refuses its load, when one cannot be had (unload
// then frees what it loaded).
bool resolveImports(Module& m, LPCSTR importerName, HINSTANCE& refusal) {
    const Registration* r = registrationOf(m);
    // Makes several imports from one library cost a single LoadLibrary: five entries naming
    // "KNOBLIB" add one use and one item to m.imported, which a single FreeLibrary at unload
    // balances.
    std::map<std::string, HINSTANCE> loaded;  // by base name
    for (size_t i = 0; r && i < r->importCount; ++i) {
        const HubwinImport& imp = r->imports[i];
        std::string base = imp.library ? baseName(imp.library) : "";
        if (base.empty()) {
            refusal = HINSTANCE_ERROR_FILE_NOT_FOUND;
            return false;
        }
        auto at = loaded.find(base);
        if (at == loaded.end()) {
            HINSTANCE lib = LoadLibrary((base + ".dll").c_str());
            if (lib < 32) {
                fprintf(stderr, "LoadLibrary(%s): its import library %s.DLL did not load (%d)\n",
                        importerName, upper(base).c_str(), lib);
                refusal = lib;
                return false;
            }
            // Recorded before the ordinal is checked, so that a refusal further down still leaves
            // the library listed for unload to free.
            m.imported.push_back(lib);
            at = loaded.emplace(base, lib).first;
        }
        const Module* from = live(at->second);
        const HubwinExport* e =
            from && imp.ordinal ? findExportEntry(*from, MAKEINTRESOURCE(imp.ordinal)) : nullptr;
        // The ordinal picks the entry and the name, when given, only confirms it. A library whose
        // ordinals have shifted is thus refused instead of binding a slot to the wrong procedure.
        if (!e || !e->proc || (imp.name && (!e->name || strcasecmp(e->name, imp.name) != 0))) {
            fprintf(stderr, "LoadLibrary(%s): %s.DLL has no ordinal %u named %s\n", importerName,
                    upper(base).c_str(), imp.ordinal, imp.name ? imp.name : "(any)");
            refusal = HINSTANCE_ERROR_INVALID_FILE;
            return false;
        }
        imp.bind(imp.slot, e->proc);
    }
    return true;
}

}  // namespace

// Instance 0 stands for the program. A dead handle or a module without registered tables gives an
// empty result.
ModuleResources resourcesOf(HINSTANCE instance) {
    if (!instance) instance = programInstance();
    Module* m = live(instance);
    if (!m) return {};
    const Registration* r = registrationOf(*m);
    return r ? r->resources : ModuleResources{};
}

// Creates the program's module on first use and returns the same handle as long as that is live.
HINSTANCE programInstance() {
    ModuleState& s = state();
    if (s.program && live(s.program)) return s.program;
    auto m = std::make_shared<Module>();
    // dlopen with a null name gives the main program. Its link map stays valid after dlclose,
    // because the program itself is never unloaded, and it is the key its own tables were
    // registered under.
    void* self = dlopen(nullptr, RTLD_NOW);
    link_map* map = nullptr;
    if (self) {
        dlinfo(self, RTLD_DI_LINKMAP, &map);
        dlclose(self);
    }
    m->map = map;
    m->program = true;
    m->usage = 1;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink does not terminate the string, so its length is passed on. On failure the path and
    // name are empty.
    m->path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
    size_t slash = m->path.find_last_of('/');
    m->name = upper(slash == std::string::npos ? m->path : m->path.substr(slash + 1));
    s.program = s.modules.add(m);
    m->instance = s.program;
    return s.program;
}

}  // namespace hubwin::internal

using namespace hubwin::internal;

namespace hubwin {

bool registerExports(const void* anchor, const HubwinExport* table, size_t count) {
    const link_map* map = mapOf(anchor);
    if (!map) return false;
    // Creates the record or reuses it, so exports, imports and resources can be registered in any
    // order and end up together. Registering the same kind again replaces the earlier table.
    Registration& r = state().registrations[map];
    r.exports = table;
    r.exportCount = count;
    return true;
}

bool registerImports(const void* anchor, const HubwinImport* table, size_t count) {
    const link_map* map = mapOf(anchor);
    if (!map) return false;
    Registration& r = state().registrations[map];
    r.imports = table;
    r.importCount = count;
    return true;
}

bool registerResources(const void* anchor, const uint8_t* data, size_t size) {
    const link_map* map = mapOf(anchor);
    if (!map) return false;
    state().registrations[map].resources = ModuleResources{data, size};
    return true;
}

// Applies to libraries loaded after the call; LibMain gets the value as its heap size argument.
void setLibMainHeapSize(WORD heapSize) { state().heapSize = heapSize; }

// Joins the arguments after the program name with single spaces and adds no quotes: "a" and "b c"
// arrive as "a b c". The buffer is a writable copy that lives until winMain returns; without
// arguments it holds just the terminator.
int runWinMain(int (*winMain)(HINSTANCE, HINSTANCE, LPSTR, int), int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back(0);
    return winMain(programInstance(), 0, cmd.data(), SW_SHOWNORMAL);
}

}  // namespace hubwin

// Returns an instance, or an error code below 32. Any folder in the name is ignored:
// "c:\\win\\knoblib.dll" opens "knoblib.so" in libraryFolder().
HINSTANCE LoadLibrary(LPCSTR libFileName) {
    if (!libFileName) return HINSTANCE_ERROR_FILE_NOT_FOUND;
    std::string base = baseName(libFileName);
    if (base.empty()) return HINSTANCE_ERROR_FILE_NOT_FOUND;
    std::string path = libraryFolder() + "/" + base + ".so";
    ModuleState& s = state();
    for (HINSTANCE h : s.modules.handles()) {
        Module* m = live(h);
        // A second load only counts a use; LibMain does not run again. A module whose usage is
        // already 0 is on its way out and is not handed back.
        if (m && !m->program && m->path == path && m->usage > 0) {
            ++m->usage;
            return h;
        }
    }
    struct stat st{};
    // Tells a missing file from one that exists but cannot be opened, which gets a different code
    // below.
    if (stat(path.c_str(), &st) != 0) return HINSTANCE_ERROR_FILE_NOT_FOUND;
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols from resolving references in libraries opened later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "LoadLibrary(%s): %s\n", libFileName, dlerror());
        return HINSTANCE_ERROR_INVALID_FILE;
    }
    link_map* map = nullptr;
    dlinfo(handle, RTLD_DI_LINKMAP, &map);
    auto m = std::make_shared<Module>();
    m->map = map;
    m->path = path;
    m->name = upper(base);
    m->usage = 1;
    // Listed with its path and a usage of 1 before its imports are resolved, so a library that
    // imports back from it finds this entry instead of loading it again.
    HINSTANCE instance = s.modules.add(m);
    if (!instance) return HINSTANCE_ERROR_NO_MEMORY;
    m->instance = instance;
    if (HINSTANCE refusal = 0; !resolveImports(*m, libFileName, refusal)) {
        unload(instance);
        return refusal;
    }
    if (auto libMain = reinterpret_cast<LIBMAINPROC>(findExport(*m, "LibMain"))) {
        char commandLine[1] = {0};
        // Zero from LibMain refuses the load: the module is unloaded without its WEP being run. A
        // library that exports no LibMain loads without this step.
        if (!libMain(instance, 0, s.heapSize, commandLine)) {
            unload(instance);
            return HINSTANCE_ERROR_INIT_FAILED;
        }
    }
    return instance;
}

void FreeLibrary(HINSTANCE instance) {
    Module* m = live(instance);
    if (!m || m->program || m->usage <= 0) return;
    // From here on the count is 0, so a FreeLibrary on the same instance from inside WEP returns
    // early. The handle is still live, so WEP can still use its instance; unload must come after
    // it.
    if (--m->usage > 0) return;
    FARPROC wep = findExport(*m, "WEP");
    // Without an export named WEP, ordinal 1 is taken as the exit procedure.
    if (!wep) wep = findExport(*m, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1)));
    if (wep) reinterpret_cast<WEPPROC>(wep)(WEP_FREE_DLL);
    unload(instance);
}

FARPROC GetProcAddress(HINSTANCE instance, LPCSTR procName) {
    if (!instance) instance = programInstance();
    Module* m = live(instance);
    return m ? findExport(*m, procName) : nullptr;
}

// Finds a loaded module by base name without counting a use, so the result needs no FreeLibrary.
HMODULE GetModuleHandle(LPCSTR moduleName) {
    if (!moduleName) return programInstance();
    std::string name = upper(baseName(moduleName));
    if (name.empty()) return 0;
    for (HINSTANCE h : state().modules.handles()) {
        Module* m = live(h);
        if (m && m->name == name && m->usage > 0) return h;
    }
    return 0;
}

int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
    if (!instance) instance = programInstance();
    Module* m = live(instance);
    if (!m || !buffer || size <= 0) return 0;
    // Leaves room for the terminator and cuts a longer path: with "/a/b.so" and size 5, n is 4,
    // the buffer gets "/a/b" and 4 is returned.
    int n = std::min<int>(static_cast<int>(m->path.size()), size - 1);
    memcpy(buffer, m->path.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// Unlike the calls above, instance 0 does not mean the program here and gives 0.
int GetModuleUsage(HINSTANCE instance) {
    Module* m = live(instance);
    return m ? m->usage : 0;
}

// The procedure is returned unchanged, so there is nothing for FreeProcInstance to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}
