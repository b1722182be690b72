// The creators of the part resources: 'Wind', 'Dlog' and 'Node' open in the visual
// window-part editor, get the bytes of a new window, dialog or node part, and give and
// take the strings of their records (every quoted value but the class names). The
// three share their teardown at program end: the part kinds go, and the editor's
// application-wide panels are closed.
#pragma once

#include "KRWindowInfo.h"
#include "core/QMEditorCreator.h"

class QMPartResourceCreator : public QMEditorCreator {
public:
    // 'Wind': the part kinds are made (once).
    QMPartResourceCreator();
    ~QMPartResourceCreator() override;

    // A document windoid of (50, 50)-(250, 250) with a close box, resizable, grow style
    // 12, its content part erasing its background, as a part record.
    void* CreateNewResourceData(uint32_t& size) override;
    // A visual window-part editor of the resource.
    void OpenEditor(QMDocument* document, QMResourceDatabase* node, const TKRString& title,
                    TKRCountedPtr<QMEditor>* out) override;
    // The quoted values of the record, decoded, in reading order; class names ('ClsN',
    // 'RClN') are left out.
    void CollectStrings(const void* bytes, uint32_t size, QMStringList& out) override;
    // Each quoted value but the class names replaced by the list's next string, which is
    // written quoted and escaped; a value past the list's end stays as it was.
    void ReplaceStrings(void** bytes, uint32_t* size, const QMStringList& strings) override;
    bool IsPartResourceType() override { return true; }
    bool CanCreateNew() override { return true; }

protected:
    explicit QMPartResourceCreator(uint32_t type);
};

class QMDialogPartCreator : public QMPartResourceCreator {
public:
    QMDialogPartCreator();
    // A dialogoid of the creator's window information, 300 by 300, its content part
    // erasing its background, as a part record.
    void* CreateNewResourceData(uint32_t& size) override;

    const TKRWindowInfo& GetWindowInfo() const { return fInfo; }

private:
    TKRWindowInfo fInfo;
};

class QMNodePartCreator : public QMPartResourceCreator {
public:
    QMNodePartCreator();
    // A 200 by 200 node part answering part lookups ('OtoF' 1), as a part record.
    void* CreateNewResourceData(uint32_t& size) override;
};

// What the three creators' destructors run; only the first call finds anything to do.
void QMTearDownVisualEditor();
