// The tree control: a list box of the open part of the MIB tree, one line
// per node, indented by its depth. A node's children come from its
// SIBLINGS set in the order of their last arc: CHILD_ADDRESS names the
// first child ever stored, which need not be the smallest.
#include "oidtree.h"

#include <algorithm>
#include <set>

namespace oidbook {
namespace {

const char kClassName[] = "OidbookTreeControl";
constexpr int kListId = 1;
constexpr int kIndent = 3;

// One line of the list box. The depth counts levels below the root, and open tells whether the
// node's children now stand as lines below it.
struct Item {
    Node node;
    int depth = 0;
    bool open = false;
    bool hasChildren() const { return (node.flags & kFlagChild) != 0; }
};

// A node "nine" at depth 2 with last arc 9 and no children gives eight blanks and "nine (9)": six
// of indent and two in place of the mark. back() needs a non-empty oid, which reload checks for
// the root.
std::string lineText(const Item& item) {
    std::string text(static_cast<size_t>(item.depth * kIndent), ' ');
    text += item.hasChildren() ? (item.open ? "- " : "+ ") : "  ";
    text += item.node.name;
    text += " (" + std::to_string(item.node.oid.back()) + ")";
    return text;
}

// An oid counts as a prefix of itself. The size test comes first because std::equal would
// otherwise read past the end of a shorter oid.
bool isPrefix(const std::vector<uint32_t>& prefix, const std::vector<uint32_t>& oid) {
    return prefix.size() <= oid.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

// Keeps items_ and the list box in step: line i shows items_[i], and a node's descendants follow
// it directly with greater depths. The list box is created without LBS_SORT, since sorting would
// break that match.
class TreeControl {
public:
    TreeControl(HWND self, HWND list) : self_(self), list_(list) {}

    bool setRoot(const std::string& name) {
        rootName_ = name;
        return reload();
    }

    // Rebuilds the lines from the database, opening again what was open
    // and selecting again what was selected, when they still exist.
    bool reload() {
        // What was open or selected is remembered by oid, as indexes mean nothing once the lines
        // are rebuilt.
        std::set<std::vector<uint32_t>> opened;
        for (const auto& item : items_)
            if (item.open)
                opened.insert(item.node.oid);
        std::vector<uint32_t> selected;
        if (int i = selection(); i >= 0)
            selected = items_[static_cast<size_t>(i)].node.oid;

        items_.clear();
        SendMessage(list_, LB_RESETCONTENT, 0, 0);
        Item root;
        // A failure leaves the control empty and forgets what was open, so the next reload that
        // succeeds starts from the root's children.
        if (rootName_.empty() || !findByName(rootName_, root.node) || root.node.oid.empty())
            return false;
        items_.push_back(root);
        SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lineText(root).c_str()));
        // Nothing open means a first load, a load after a failure or a root that was closed; the
        // root is opened in each case.
        if (opened.empty())
            opened.insert(root.node.oid);
        // Opening in line order reaches every opened node whose parents
        // are open too: a child line always follows its parent's.
        for (size_t i = 0; i < items_.size(); ++i)
            if (opened.count(items_[i].node.oid))
                open(i);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so a reload restores the selection without telling
        // the parent.
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].node.oid == selected)
                SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return true;
    }

    bool selectName(const std::string& name) {
        Node target;
        if (!findByName(name, target) || items_.empty() || !isPrefix(items_[0].node.oid, target.oid))
            return false;
        for (size_t i = 0; i < items_.size(); ++i) {
            const auto& oid = items_[i].node.oid;
            if (oid == target.oid) {
                SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
                // The list box does not report a selection made by message, so the parent is told
                // here.
                notify();
                return true;
            }
            // open can reallocate items_, so the reference oid must not be used after it.
            if (isPrefix(oid, target.oid) && !items_[i].open)
                open(i);
        }
        // Reached when the target's line never turned up, for instance because an ancestor's
        // children could not be read. Ancestors opened on the way stay open.
        return false;
    }

    bool selected(Node* out) const {
        int i = selection();
        if (i < 0 || !out)
            return false;
        *out = items_[static_cast<size_t>(i)].node;
        return true;
    }

    void expandSelected(bool wanted) {
        int i = selection();
        if (i < 0)
            return;
        if (wanted)
            open(static_cast<size_t>(i));
        else
            close(static_cast<size_t>(i));
        // setLine deletes and reinserts the line, which loses its selection.
        SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }

    void toggleSelected() {
        int i = selection();
        if (i >= 0)
            expandSelected(!items_[static_cast<size_t>(i)].open);
    }

    int count() const { return static_cast<int>(items_.size()); }
    void notify() const {
        // The id travels in wParam, the window and the code in the two halves of lParam;
        // TreeControlProc unpacks the list box's messages the same way.
        SendMessage(GetParent(self_), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(self_)),
                    MAKELPARAM(self_, OTCN_SELCHANGE));
    }
    HWND list() const { return list_; }

private:
    // Gives -1 when nothing is selected: LB_GETCURSEL then answers LB_ERR, which is negative.
    int selection() const {
        LRESULT i = SendMessage(list_, LB_GETCURSEL, 0, 0);
        return i >= 0 && i < static_cast<LRESULT>(items_.size()) ? static_cast<int>(i) : -1;
    }

    void setLine(size_t i) {
        SendMessage(list_, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
        SendMessage(list_, LB_INSERTSTRING, static_cast<WPARAM>(i),
                    reinterpret_cast<LPARAM>(lineText(items_[i]).c_str()));
    }

    // Reads the children from the database at the moment of opening and inserts them one level
    // deeper below line i. A leaf, a line already open or a failed read leaves the list as it was.
    void open(size_t i) {
        if (items_[i].open || !items_[i].hasChildren())
            return;
        std::vector<Node> kids;
        if (!children(items_[i].node.oid, kids))
            return;
        items_[i].open = true;
        setLine(i);
        // Items are reached by index throughout the loop, because an insert can move them.
        size_t at = i + 1;
        for (auto& kid : kids) {
            Item item;
            item.node = std::move(kid);
            item.depth = items_[i].depth + 1;
            items_.insert(items_.begin() + static_cast<long>(at), item);
            SendMessage(list_, LB_INSERTSTRING, static_cast<WPARAM>(at),
                        reinterpret_cast<LPARAM>(lineText(items_[at]).c_str()));
            ++at;
        }
    }

    void close(size_t i) {
        if (!items_[i].open)
            return;
        items_[i].open = false;
        setLine(i);
        size_t end = i + 1;
        while (end < items_.size() && items_[end].depth > items_[i].depth)
            ++end;
        // The same position is deleted each time, since the lines below move up by one.
        for (size_t k = end; k > i + 1; --k)
            SendMessage(list_, LB_DELETESTRING, static_cast<WPARAM>(i + 1), 0);
        items_.erase(items_.begin() + static_cast<long>(i + 1), items_.begin() + static_cast<long>(end));
    }

    HWND self_, list_;
    std::string rootName_;
    std::vector<Item> items_;
};

TreeControl* controlOf(HWND hwnd) { return static_cast<TreeControl*>(GetWindowPtr(hwnd, 0)); }

LRESULT CALLBACK TreeControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_CREATE has stored the object and again after WM_DESTROY, which is why the
    // cases below test it.
    TreeControl* tree = controlOf(hwnd);
    switch (msg) {
    case WM_CREATE: {
        RECT r;
        GetClientRect(hwnd, &r);
        HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 0,
                                 r.right, r.bottom, hwnd, static_cast<HMENU>(kListId),
                                 static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE)), nullptr);
        // Answering -1 to WM_CREATE makes CreateWindow fail.
        if (!list)
            return -1;
        SetWindowPtr(hwnd, 0, new TreeControl(hwnd, list));
        return 0;
    }
    case WM_SIZE:
        if (tree)
            MoveWindow(tree->list(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (tree)
            SetFocus(tree->list());
        return 0;
    case WM_COMMAND:
        if (tree && wParam == kListId) {
            if (HIWORD(lParam) == LBN_SELCHANGE)
                tree->notify();
            else if (HIWORD(lParam) == LBN_DBLCLK)
                tree->toggleSelected();
        }
        return 0;
    case OTC_SETROOT:
        return tree && lParam && tree->setRoot(reinterpret_cast<const char*>(lParam)) ? 1 : 0;
    case OTC_RELOAD:
        return tree && tree->reload() ? 1 : 0;
    case OTC_SELECTNAME:
        return tree && lParam && tree->selectName(reinterpret_cast<const char*>(lParam)) ? 1 : 0;
    case OTC_GETSELECTED:
        return tree && tree->selected(reinterpret_cast<Node*>(lParam)) ? 1 : 0;
    case OTC_EXPAND:
        if (tree)
            tree->expandSelected(wParam != 0);
        return 0;
    case OTC_GETCOUNT:
        return tree ? tree->count() : 0;
    case WM_DESTROY:
        delete tree;
        SetWindowPtr(hwnd, 0, nullptr);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Serves both the tree window and its control, whose procedures keep their state pointer at offset
// 0 of the extra bytes. A name already registered counts as success, so each creation can call
// this first.
bool registerTreeClass(HINSTANCE instance, const char* className, WNDPROC proc) {
    WNDCLASS wc{};
    if (GetClassInfo(instance, className, &wc))
        return true;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = className;
    return RegisterClass(&wc) != 0;
}

HWND createTreeControl(HWND parent, int id, int x, int y, int width, int height, HINSTANCE instance) {
    if (!registerTreeClass(instance, kClassName, TreeControlProc))
        return 0;
    return CreateWindow(kClassName, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                        static_cast<HMENU>(id), instance, nullptr);
}

} // namespace oidbook
