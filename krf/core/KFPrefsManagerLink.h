// How the framework reaches the preferences manager, which lives above it with the
// component user-interface parts: the editor's start-up installs the manager here; the
// extractor installs none, and every step that asks for it is then skipped.
#pragma once

#include <cstdint>

class TKRStreamBased;
class TKRString;

class IKFPrefsManager {
public:
    // A category for the record of the size (the record is not owned); a key that is
    // registered already changes nothing. The current resource file is the one its
    // page, map and defaults come from.
    virtual void RegisterCategory(uint32_t key, int16_t pageID, int16_t mapID, int16_t defaultsID,
                                  void* data, int32_t dataSize, const TKRString& name,
                                  int32_t group) = 0;
    // Nothing for a key without a category.
    virtual void SetCategoryName(uint32_t key, const TKRString& name) = 0;
    // The record of the key's category; null without one.
    virtual void* GetCategoryData(uint32_t key) = 0;
    // The modal dialog of every category.
    virtual void RunDialog() = 0;
    // The manager as the block the application keeps in its preferences.
    virtual TKRStreamBased& AsStreamBased() = 0;
    virtual void DeleteCategories() = 0;

protected:
    ~IKFPrefsManager() = default;
};

// Null: none (the extractor and the framework's own tests). Not owned.
void KFSetPrefsManager(IKFPrefsManager* manager);
IKFPrefsManager* KFGetPrefsManager();
