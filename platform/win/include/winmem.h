// Global and local memory blocks. Handles are 16-bit numbers; a block is
// reached through its lock, which counts. Blocks may be larger than 64 KB.
#pragma once

#include "wintypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Growing a block may move it; lock it again afterwards. (A block that
// moves while locked keeps its old bytes readable until it is freed, so a
// pointer kept from before reads stale data, never freed memory.)
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
// Answers 0 when the block was freed, the handle itself when it was not.
HGLOBAL GlobalFree(HGLOBAL mem);
void* GlobalLock(HGLOBAL mem);
// Answers TRUE while the block stays locked, FALSE once its count is 0.
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
DWORD GlobalCompact(DWORD minFree);

// Local blocks hold at most 65535 bytes each, as a local heap did.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);
UINT LocalCompact(UINT minFree);

void UnlockSegment(UINT segment);
void LockSegment(UINT segment);
HTASK GetCurrentTask();
