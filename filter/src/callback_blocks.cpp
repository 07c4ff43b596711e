// Blocks: BeginBlock makes a vector block of the load mode under the node and hands out
// its handle; EndBlock ends it. The first block opened without a source, named "Master",
// is the master block; a later source-less block whose name was seen before draws into
// the master block.
#include <limits>
#include <utility>

#include "ascii_names.h"
#include "host_attributes.h"
#include "parser_callback_impl.h"
#include "platform/boundary.h"

namespace {

// A template because the 2-D and 3-D blocks are separate interfaces with the same PutAttribute
// call. The results are ignored, so a refused attribute does not stop the block from being made.
template <class Block>
void PutBlockAttributes(Block* block, int definitionState, const char* name,
                        const char* sourcePath) {
    if (sourcePath != nullptr)
        block->PutAttribute(CComBSTR(OLESTR("BlockSource")), CComVariant(sourcePath),
                            kBlockAttribute);
    // The comparison yields a bool and so a VT_BOOL variant; the plain int would go out as VT_I4.
    // A state of 2 is sent as true.
    block->PutAttribute(CComBSTR(OLESTR("BlockDefState")), CComVariant(definitionState != 0),
                        kBlockAttribute);
    block->PutAttribute(CComBSTR(OLESTR("BlockName")), CComVariant(name), kBlockAttribute);
}

} // namespace

CParserCallback::CParserCallback(LoadSettings given, LoadSink& loadSink)
    : settings(std::move(given)), sink(loadSink) {
    // A folder is searched as a terminated string, whatever the settings held.
    settings.designFolder[sizeof settings.designFolder - 1] = '\0';
}

// Releasing first allows a repeated call, since CoCreateInstance expects an empty pointer. If
// creation fails, blockRefs stays null and CreateBlock skips the registration.
HRESULT CParserCallback::CreateBlockRefs() {
    blockRefs.Release();
    return blockRefs.CoCreateInstance(OLESTR("KavEngine.VnBlockRefs"));
}

bool CParserCallback::IsRememberedName(const char* name) const {
    for (const std::string& known : blockNames)
        if (SameName(known, name)) return true;
    return false;
}

HRESULT CParserCallback::BeginBlock(DgnHandle* block, int definitionState, const char* name,
                                    const char* sourcePath) {
    return vnplat::ComBoundary([&]() -> HRESULT {
        if (block == nullptr) return E_POINTER;
        if (name == nullptr) return E_FAIL;
        if (sourcePath == nullptr) {
            const bool seen = IsRememberedName(name);
            // With no master yet, a repeated name falls through and gets a block of its own.
            if (seen && masterBlock != 0) {
                *block = masterBlock;
                return S_OK;
            }
            // The name is stored before the block is made, so it stays known even if CreateBlock
            // fails. Once the list is full, new names are not stored, and their repeats get
            // separate blocks.
            if (!seen && blockNames.size() < kMaxBlockNames) blockNames.emplace_back(name);
        }
        // A reference attachment is never the master, whatever its name.
        const bool isMaster = sourcePath == nullptr && SameName(name, "Master");
        return CreateBlock(block, definitionState, name, sourcePath, isMaster);
    });
}

HRESULT CParserCallback::CreateBlock(DgnHandle* block, int definitionState, const char* name,
                                     const char* sourcePath, bool isMaster) {
    if (!settings.node) return E_FAIL;
    LONG index = kMasterIndex2D;
    // A 2-D master takes the fixed index and leaves the counter alone; in 3-D the master draws a
    // number like the others.
    if (settings.mode3D || !isMaster) {
        // Stops before the increment could overflow the counter. A number taken here is not given
        // back if a later step fails.
        if (nextBlockIndex == std::numeric_limits<std::int32_t>::max()) return E_FAIL;
        index = nextBlockIndex++;
    }
    const CComVariant type(settings.mode3D ? VN_VECTOR_BLOCK_3D : VN_VECTOR_BLOCK, VT_I2);
    CComPtr<IDispatch> child;
    // The result is not checked: a failure that leaves `child` null makes the interface query
    // below come out empty, which answers E_FAIL.
    settings.node->CreateChild(CComVariant(index), type, VARIANT_FALSE, nullptr, &child);

    // Exactly one of the two pointers is set before the entry is stored. EndBlock and
    // EndMasterBlock rely on this when they take a missing 2-D block to mean a 3-D one.
    BlockEntry entry;
    CComPtr<IDispatch> dispatch;
    if (settings.mode3D) {
        entry.block3D = CComQIPtr<IVnVectorBlock3D>(child);
        if (!entry.block3D) return E_FAIL;
        PutBlockAttributes(entry.block3D.p, definitionState, name, sourcePath);
        dispatch = CComQIPtr<IDispatch>(entry.block3D);
    } else {
        entry.block2D = CComQIPtr<IVnVectorBlock>(child);
        if (!entry.block2D) return E_FAIL;
        PutBlockAttributes(entry.block2D.p, definitionState, name, sourcePath);
        dispatch = CComQIPtr<IDispatch>(entry.block2D);
    }

    // The entry is moved away here, so `dispatch` had to be fetched beforehand. The caller's
    // handle is written after a successful Add and stays untouched on failure.
    const DgnHandle handle = blocks.Add(std::move(entry));
    if (handle == 0) return E_FAIL;
    *block = handle;
    if (blockRefs && dispatch) blockRefs->AddBlock(dispatch);
    if (isMaster) masterBlock = handle;
    return S_OK;
}

HRESULT CParserCallback::EndBlock(DgnHandle block) {
    // The master is reported as ended but stays open, because later blocks may still draw into it;
    // EndMasterBlock closes it. The test for 0 keeps a null handle from matching when there is no
    // master.
    if (block != 0 && block == masterBlock) return S_OK;
    BlockEntry* entry = blocks.Find(block);
    if (entry == nullptr || entry->ended) return E_FAIL;
    // Marked before the host is called, so a failing EndObject is not tried again.
    entry->ended = true;
    return entry->block2D ? entry->block2D->EndObject() : entry->block3D->EndObject();
}

HRESULT CParserCallback::EndMasterBlock() {
    BlockEntry* entry = blocks.Find(masterBlock);
    // S_FALSE is a success code: having no open master, or calling this twice, is not an error.
    if (entry == nullptr || entry->ended) return S_FALSE;
    entry->ended = true;
    return entry->block2D ? entry->block2D->EndObject() : entry->block3D->EndObject();
}

// The pointer is borrowed, without an added reference. It is null for an unknown or ended block
// and for a 3-D one, so callers must test it; Block3D mirrors this.
IVnVectorBlock* CParserCallback::Block2D(DgnHandle block) const {
    const BlockEntry* entry = blocks.Find(block);
    return entry != nullptr && !entry->ended ? entry->block2D.p : nullptr;
}

IVnVectorBlock3D* CParserCallback::Block3D(DgnHandle block) const {
    const BlockEntry* entry = blocks.Find(block);
    return entry != nullptr && !entry->ended ? entry->block3D.p : nullptr;
}
