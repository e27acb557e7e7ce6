// The MIB tree: lookup for get and set, the lexicographic walk for
// get-next, registration and browsing by handle.
#include "agentcore/mib.h"

namespace agentcore {

MIBNODE& MIB_T::ROOT() {
    // A static node, so that the tree always has its root.
    static MIBNODE root(1);
    return root;
}

int16_t MIB_T::LOOKUP_NODE(const CFOID& name, MIBNODE*& node) {
    name.RESET();
    MIBNODE* level = &ROOT();
    uint32_t arc = 0;
    while (name.GET_NEXT_ID(arc) == 1) {
        MIBNODE* n = level;
        while (n->sibling && n->arc < arc)
            n = n->sibling;
        if (n->arc != arc)
            return rc::NO_SUCH_NAME;
        if (n->object) {
            node = n;
            return 1;
        }
        if (!n->child)
            return rc::NO_SUCH_NAME;
        level = n->child;
    }
    return rc::INTERIOR_NODE;
}

int16_t MIB_T::GET(const CFOID& name, CFTV& value) {
    MIBNODE* node = nullptr;
    if (LOOKUP_NODE(name, node) != 1)
        return rc::NO_SUCH_NAME;
    name.SET_INST();
    if (!node->object || AUTHENTICATE(name, 1) != 1)
        return rc::NO_SUCH_NAME;
    return node->object->GET(name, value, auth_);
}

int16_t MIB_T::SET(const CFOID& name, const CFTV& value) {
    MIBNODE* node = nullptr;
    if (LOOKUP_NODE(name, node) != 1)
        return rc::NO_SUCH_NAME;
    name.SET_INST();
    if (!node->object || AUTHENTICATE(name, 3) != 1)
        return rc::NO_SUCH_NAME;
    return node->object->SET(name, value, auth_);
}

int16_t MIB_T::SETVALIDATE(const CFOID& name, const CFTV& value) {
    MIBNODE* node = nullptr;
    if (LOOKUP_NODE(name, node) != 1)
        return rc::NO_SUCH_NAME;
    if (node->flags & MIBNODE_LIST_VALIDATION)
        return rc::LIST_VALIDATION;
    name.SET_INST();
    if (!node->object || AUTHENTICATE(name, 4) != 1)
        return rc::NO_SUCH_NAME;
    return node->object->SETVALIDATE(name, value, auth_);
}

int16_t MIB_T::LISTVALIDATE(const CFOID& name, const CFTV& value, const ASN1SNMP_VARBINDLIST& list) {
    MIBNODE* node = nullptr;
    if (LOOKUP_NODE(name, node) != 1)
        return rc::NO_SUCH_NAME;
    name.SET_INST();
    if (!node->object || AUTHENTICATE(name, 4) != 1)
        return rc::NO_SUCH_NAME;
    return node->object->LISTVALIDATE(name, value, auth_, list);
}

// The get-next walk visits the objects in lexicographic order of their
// names, starting from the requested name: on the name's own path an object
// sees the rest of the name as its instance and moves past it; beyond the
// path every object is asked for its first instance.
struct MIB_T::Walk {
    const CFOID& request;
    CFOID& answer;
    CFTV& value;
    CFOID path;
    MIBNODE* node = nullptr;
    bool onPath = false;
};

int16_t MIB_T::VISIT(Walk& w) {
    MIBNODE* node = w.node;
    if (!node->object)
        return rc::NO_SUCH_NAME;
    CFOID work;
    if (w.onPath) {
        if (node->flags & MIBNODE_INSTANCE)
            return rc::NO_SUCH_NAME;  // the name is this instance or lies behind it
        work = w.request;
        work.RESET();
        for (int16_t i = 0; i < w.path.LENGTH(); ++i) {
            uint32_t arc = 0;
            work.GET_NEXT_ID(arc);
        }
    } else {
        work = w.path;
    }
    if (AUTHENTICATE(work, 2) != 1)
        return rc::NO_SUCH_NAME;
    work.SET_INST();
    CFTV value;
    int16_t r = node->object->GETNEXT(work, value, auth_);
    if (r >= 0) {
        w.answer = work;
        w.value = value;
    }
    return r;
}

// Every object at and below `first` and its following siblings, in order,
// with empty instances.
int16_t MIB_T::DIVE(Walk& w) {
    for (MIBNODE* n = w.node; n; n = n->sibling) {
        if (w.path.ADD_ID(n->arc) != 1)
            return rc::NO_SUCH_NAME;
        int16_t r = rc::NO_SUCH_NAME;
        if (n->child) {
            Walk below{w.request, w.answer, w.value, w.path, n->child, false};
            r = DIVE(below);
        } else {
            w.node = n;
            w.onPath = false;
            r = VISIT(w);
        }
        w.path.DEL_ID();
        if (r != rc::NO_SUCH_NAME && r != rc::BAD_INSTANCE)
            return r;
    }
    return rc::NO_SUCH_NAME;
}

// The level below `w.path`, whose first node is w.node, while the walk still
// follows the requested name.
int16_t MIB_T::WALK(Walk& w) {
    int16_t depth = w.path.LENGTH();
    uint32_t want = 0;
    bool named = w.request.GET_NTH_ID(static_cast<int16_t>(depth + 1), want) == 1;
    for (MIBNODE* n = w.node; n; n = n->sibling) {
        if (named && n->arc < want)
            continue;
        if (!named || n->arc > want) {
            Walk rest{w.request, w.answer, w.value, w.path, n, false};
            return DIVE(rest);
        }
        // The node on the name's path.
        w.path.ADD_ID(n->arc);
        int16_t r = rc::NO_SUCH_NAME;
        if (n->child) {
            bool ended = w.request.LENGTH() == w.path.LENGTH();
            Walk below{w.request, w.answer, w.value, w.path, n->child, false};
            r = ended ? DIVE(below) : WALK(below);
        } else {
            w.node = n;
            w.onPath = true;
            r = VISIT(w);
        }
        w.path.DEL_ID();
        if (r != rc::NO_SUCH_NAME && r != rc::BAD_INSTANCE)
            return r;
        if (!n->sibling)
            return rc::NO_SUCH_NAME;
        Walk rest{w.request, w.answer, w.value, w.path, n->sibling, false};
        return DIVE(rest);
    }
    return rc::NO_SUCH_NAME;
}

int16_t MIB_T::INITIAL_NEXT(Walk& w) {
    w.path.CLEAR();
    w.node = &ROOT();
    return WALK(w);
}

int16_t MIB_T::GETNEXT(CFOID& name, CFTV& value) {
    // The name is kept as it came, so that a walk that finds nothing gives
    // back the very name it was asked for.
    const CFOID request(name);
    CFOID answer;
    Walk w{request, answer, value, CFOID(), nullptr, false};
    int16_t r = INITIAL_NEXT(w);
    if (r == rc::BAD_INSTANCE)
        r = rc::NO_SUCH_NAME;
    if (r >= 0)
        name = answer;
    return r;
}

int16_t MIB_T::REGISTER(const CFOID& name, MANAGEDOBJECT* object, MIBHANDLE& handle,
                        uint32_t flags, const char* text) {
    uint32_t arc = 0;
    name.RESET();
    if (name.GET_NEXT_ID(arc) != 1 || arc != ROOT().arc)
        return rc::CANNOT_REGISTER;
    MIBNODE* node = &ROOT();
    while (name.GET_NEXT_ID(arc) == 1) {
        MIBNODE* prev = nullptr;
        MIBNODE* n = node->child;
        while (n && n->arc < arc) {
            prev = n;
            n = n->sibling;
        }
        if (n && n->arc == arc) {
            node = n;
            continue;
        }
        MIBNODE* made = new MIBNODE(arc);
        if (!made)
            return rc::NO_NODE_MEMORY;
        made->sibling = n;
        (prev ? prev->sibling : node->child) = made;
        node = made;
    }
    if (node->object)
        return rc::CANNOT_REGISTER;
    if (object)
        node->object = object;
    if (text)
        node->name = text;
    node->flags |= flags;
    handle.node = node;
    return 1;
}

int16_t MIB_T::UNREGISTER(const MIBHANDLE& handle) {
    if (!handle.node)
        return rc::NO_SUCH_NAME;
    handle.node->object = nullptr;
    return 1;
}

int16_t MIB_T::UNREGISTER(const CFOID& name) {
    MIBNODE* node = nullptr;
    if (LOOKUP_NODE(name, node) != 1 || !node->object)
        return rc::NO_SUCH_NAME;
    node->object = nullptr;
    return 1;
}

int16_t MIB_T::GET_NAME(const CFOID& name, CFSTRING& text) {
    // The node the name ends at, object or not.
    name.RESET();
    MIBNODE* level = &ROOT();
    MIBNODE* found = nullptr;
    uint32_t arc = 0;
    while (name.GET_NEXT_ID(arc) == 1) {
        if (!level)
            return rc::NO_SUCH_NAME;
        MIBNODE* n = level;
        while (n->sibling && n->arc < arc)
            n = n->sibling;
        if (n->arc != arc)
            return rc::NO_SUCH_NAME;
        found = n;
        if (n->object)
            break;
        level = n->child;
    }
    if (!found)
        return rc::NO_SUCH_NAME;
    text = found->name ? CFSTRING(found->name) : CFSTRING();
    return found->object ? 2 : 1;
}

int16_t MIB_T::GET_NAME(const MIBHANDLE& handle, CFSTRING& text) {
    if (!handle.node)
        return rc::NULL_HANDLE;
    text = handle.node->name ? CFSTRING(handle.node->name) : CFSTRING();
    return handle.node->object ? 2 : 1;
}

int16_t MIB_T::DOWN(MIBHANDLE& handle, uint32_t& arc) {
    if (!handle.node) {
        handle.node = &ROOT();
    } else {
        if (!handle.node->child)
            return rc::NO_CHILD;
        handle.node = handle.node->child;
    }
    arc = handle.node->arc;
    return 1;
}

int16_t MIB_T::OVER(MIBHANDLE& handle, uint32_t& arc) {
    if (!handle.node) {
        handle.node = &ROOT();
    } else {
        if (!handle.node->sibling)
            return rc::NO_SIBLING;
        handle.node = handle.node->sibling;
    }
    arc = handle.node->arc;
    return 1;
}

}  // namespace agentcore
