// Toolbars: a part that shows tools read from a 'TBAR' record or added one by one, in
// groups, and turns a click on a tool into a command sent up the chain (a command
// tool) or into the toolbar's selected tool (a mode tool, like a radio button). Active
// toolbars share one selected command across the application, follow the command
// status the application computes at idle time and answer tool keys anywhere.
#pragma once

#include <cstdint>

#include "KRArray.h"
#include "KRChangeNotification.h"
#include "KRFixedString.h"
#include "KRUIImageDisplay.h"
#include "controls/KFImageControlPart.h"
#include "menus/KFMenu.h"
#include "parts/KFMouseAction.h"

class TKFToolbarPart;
class TKRCommandBindingsDB;
class TKRPolygon;

constexpr const char* KFToolbarPartSourcePath = "krf/KFToolbarPart";
constexpr int32_t KFToolbarLineMarkPolygon = 953;
constexpr int32_t KFToolbarLineNoBindings = 1002;
constexpr int32_t KFToolbarLineNoWindoidTree = 2274;
constexpr int32_t KFToolbarLineNotWindoid = 2278;
constexpr int32_t KFToolbarLineNoDatabase = 2336;
constexpr int32_t KFToolbarLineNoChannel = 2339;
constexpr int32_t KFToolbarLineNoCornerFlag = 3062;

// {3DA372B9-887D-46EE-928E-DFDAC9F3B511}
extern const KRInterfaceId g_KFToolbarPartInterfaceID;
// {9AB72E24-D94F-11D1-A0D5-00AA00D307EB}
extern const KRInterfaceId g_KFChangeListenerInterfaceID;

// The mouse-over tool changed (data: the tool or null), the mouse left the bar (data:
// the selected command's tool or null), and a linked responder was unlinked (data: a
// pointer to 0 for the tool recipient, 1 for the drag source).
constexpr uint32_t KFPartMessageToolMouseOver = 26;
constexpr uint32_t KFPartMessageToolMouseLeft = 27;
constexpr uint32_t KFPartMessageToolUnlinked = 29;

// Command values that are markers, not tools.
constexpr int32_t KFToolCloseGroup = -1;
constexpr int32_t KFToolOpenFlyout = -2;
constexpr int32_t KFToolCloseFlyout = -3;
// Record ids that load no tools.
constexpr int16_t KFNoToolbarRecord = -13570;

constexpr uint32_t KFToolbarRecordType = 0x54424152; // 'TBAR'
// 'STR#' whose first string names the space key in tool tips.
constexpr int16_t KFKeyNamesStringList = 10008;

// A click command other than -1: the tool sends it when clicked.
bool KFIsClickCommand(int16_t value);

struct TToolItem {
    TToolItem();

    int32_t command;
    uint16_t key;
    TKRString255 name;
    int32_t clickCommand;
    uint8_t alwaysEnabled;
    uint8_t enabled;
    uint8_t control;
    uint8_t alt;
    int32_t style;
    TKRUIImageDisplay normal;
    TKRUIImageDisplay mouseOver;
    TKRUIImageDisplay disabled;
    TKRUIImageDisplay on;
    TKRUIImageDisplay onMouseOver;
    TKRUIImageDisplay disabledOn;
    TKRUIImageDisplay shadow;
    TKRUIImageDisplay mouseOverGlow;
    TKRUIImageDisplay pressedGlow;
    TKRRect opaqueBounds;
};

// Tool states, from the toolbar's inputs and the tool's marked byte.
enum : int32_t {
    KFToolStateOverOn = 0,
    KFToolStateOver = 1,
    KFToolStateOn = 2,
    KFToolStateNormal = 3,
    KFToolStateDisabledOn = 4,
    KFToolStateDisabled = 5,
};

// The drawing passes, in the order the toolbar runs them.
enum : int32_t {
    KFToolPassShadow = 0,
    KFToolPassBackground = 1,
    KFToolPassGlow = 2,
    KFToolPassImage = 3,
};

// One generated shadow or glow, shared by every tool showing the same source image in
// the same colour with the same radius and border factor.
struct TKFToolEffect {
    TKRCountedPtr<TKRUIImage> source;
    TKRCountedPtr<TKRUIImage> image;
    uint16_t red = 0, green = 0, blue = 0;
    int32_t radius = 0;
    int32_t factor = 0;
    int32_t uses = 0;
};

// Made on first use.
extern TKRArray<TKFToolEffect*>* g_KFToolEffectCache;

class TTopTool : public TKFResponder {
public:
    TTopTool();
    ~TTopTool() override;
    static void Create(TKRCountedPtr<TTopTool>& out);

    // ---- responder
    // 41: an entry of the pop-up was chosen; 42: the pop-up closed.
    uint8_t HandleMessage(uint32_t code, TKFResponder* sender, intptr_t data) override;
    using TKFResponder::HandleMessage;
    void Disconnect() override;
    // A current item that is always enabled or enabled.
    bool IsEnabled() override;

    void AddItem(int32_t command, int32_t kind, const TKRUIImageDisplay* const displays[6],
                 uint16_t key, const TKRString& name, int32_t clickCommand, bool alwaysEnabled,
                 bool shadow, bool compact);
    void Draw(IKRGraphicContext* context, const TKRRect& update, const TToolItem* item,
              const TKRRect& frame, int32_t pass, bool highlighted, bool on, bool big, bool dimmed);
    // The state the inputs give.
    int32_t ComputeState(bool highlighted, bool on, bool dimmed);

    void ComputeRects();
    void GetBounds(TKRRect& out, bool withShadow, bool withGlows);
    int32_t GetWidth(bool withAll);
    int32_t GetHeight(bool withAll);

    bool HasCommand(int32_t command, bool anyItem);
    void SelectItem(int32_t command);
    void SelectNextItem();
    int32_t GetCommand() const;
    int32_t CountItems() const;
    void SetEnabled(bool enabled);
    void SetItemEnabled(int32_t command, bool enabled);
    bool FindKey(uint16_t key, bool control, bool alt, int32_t& command, int32_t& clickCommand);
    bool GetNameForCommand(int32_t command, TKRString& name, int32_t& clickCommand);
    bool SetNameForCommand(int32_t command, const TKRString& name);
    void GetName(TKRString& name) const;
    uint16_t GetKey() const;
    // A null database raises KRErrBadParameter.
    void RefreshKeys(TKRCommandBindingsDB* database);
    bool ShowFlyout(TKFToolbarPart* toolbar, IKRGraphicContext* unused, const TKRPoint& point);
    void GetDragImage(TKRUIImageDisplay& out);

    static void MakeEffectImage(TKRUIImageDisplay& target, const TKRUIImageDisplay& source,
                                int32_t radius, const TKRColorRGB16& colour, float transparency,
                                int32_t factor);
    static void ReleaseEffectImages(TToolItem& item);

    // ---- fields the toolbar reads and writes
    TToolItem* GetCurrentItem() const { return fCurrent; }
    const TKRArray<TToolItem*>* GetItems() const { return fItems; }
    bool HasItemList() const { return fItems != nullptr; }
    TKFToolbarPart* GetPopUpToolbar() const { return fPopUpToolbar; }
    TKRRect frame;
    uint8_t previousEnabled;
    uint8_t marked;
    uint8_t previousMarked;
    TKRRect imageRect;
    TKRRect shadowRect;
    TKRRect mouseOverGlowRect;
    TKRRect pressedGlowRect;
    uint8_t rectsValid;

private:
    void DrawDisplay(IKRGraphicContext* context, TKRUIImageDisplay& display, const TKRRect& rect,
                     const TKRRect& frame, const TKRRect& update, float transparency);
    void DrawPopUpMark(IKRGraphicContext* context, const TKRRect& frame);
    // The item holding the command: the first list item, or the current item.
    TToolItem* ItemOf(int32_t command) const;

    TKRArray<TToolItem*>* fItems;
    TToolItem* fCurrent;
    TKRCountedPtr<TKFMenu> fPopUpMenu;
    TKFToolbarPart* fPopUpToolbar;
};

// The pop-up of a multi-item tool. Its menus come with the toolbar windoids; until
// then it makes none.
class TKFToolbarMenu : public TKFMenuBar {
public:
    // False when no menu was made.
    static bool Create(TKRCountedPtr<TKFMenu>& out);
};

class TToolCommandList {
public:
    TToolCommandList() : fDefault(0) {}
    void Append(int32_t command) { fCommands.Append(command); }
    bool Contains(int32_t command) const;
    int32_t GetDefault() const { return fDefault; }
    void SetDefault(int32_t command) { fDefault = command; }
    uint32_t GetCount() const { return fCommands.GetCount(); }
    int32_t Get(uint32_t index) const { return fCommands[index]; }
    // Every listed command enabled in the active toolbars.
    void EnableAll() const;

private:
    TKRArray<int32_t> fCommands;
    int32_t fDefault;
};

class IKFToolbarPart : public IKRUnknown {
public:
    virtual bool SelectCommand(int32_t command, bool redraw, int32_t unused) = 0;
    virtual void SetColumns(int32_t columns) = 0;
    virtual void SetRows(int32_t rows) = 0;
    virtual void SetActive(bool active) = 0;
    virtual void SetFirstLinkedPart(IKFResponder* responder) = 0;
    virtual void SetSecondLinkedPart(IKFResponder* responder) = 0;
    virtual void SetRequireTarget(bool require) = 0;
    virtual int32_t GetSelectedCommand() = 0;
    virtual int32_t GetColumns() = 0;
    virtual int32_t GetRows() = 0;
    virtual void LoadTools(int16_t recordID) = 0;
    virtual void AddTool(int32_t command, int32_t kind, const int16_t* imageIDs, uint16_t key,
                         const TKRString& name, int32_t clickCommand, bool alwaysEnabled,
                         bool shadow, int32_t insertBefore) = 0;
    virtual void RemoveAllTools() = 0;
    virtual void SetToolsEnabled(bool enabled) = 0;
    virtual IKFResponder* GetToolRecipient() = 0;
    virtual IKFResponder* GetSecondLinkedPart() = 0;
    virtual bool TrySelectCommand(int32_t command) = 0;
    virtual TKFToolbarPart* AsToolbarPart() = 0;

protected:
    ~IKFToolbarPart() = default;
};

// What a toolbar asks of the panel that shows it after each layout.
class IKFToolbarHolder {
public:
    virtual void FitToToolbar() = 0;

protected:
    ~IKFToolbarHolder() = default;
};

using TToolGroup = TKRCountedPtrArray<TTopTool>;

class TKFToolbarPart : public TKFImageControlPart, public IKFToolbarPart, public IChangeListener {
public:
    static const char kClassName[];

    // Without the bindings database or its channel: KRErrBadParameter.
    explicit TKFToolbarPart(bool active);
    ~TKFToolbarPart() override;
    // An active toolbar.
    static void Create(TKRCountedPtr<TKFToolbarPart>& out);

    // ---- IKRUnknown on all sides
    KRErr QueryInterface(const KRInterfaceId& id, void* slot) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // ---- IKFToolbarPart
    bool SelectCommand(int32_t command, bool redraw, int32_t unused) override;
    void SetColumns(int32_t columns) override;
    void SetRows(int32_t rows) override;
    void SetActive(bool active) override;
    void SetFirstLinkedPart(IKFResponder* responder) override;
    void SetSecondLinkedPart(IKFResponder* responder) override;
    void SetRequireTarget(bool require) override { fDimWhenNotTarget = require; }
    int32_t GetSelectedCommand() override { return fSelectedCommand; }
    int32_t GetColumns() override { return fColumns; }
    int32_t GetRows() override { return fRows; }
    void LoadTools(int16_t recordID) override;
    void AddTool(int32_t command, int32_t kind, const int16_t* imageIDs, uint16_t key,
                 const TKRString& name, int32_t clickCommand, bool alwaysEnabled, bool shadow,
                 int32_t insertBefore) override;
    void RemoveAllTools() override;
    void SetToolsEnabled(bool enabled) override;
    IKFResponder* GetToolRecipient() override;
    IKFResponder* GetSecondLinkedPart() override;
    bool TrySelectCommand(int32_t command) override;
    TKFToolbarPart* AsToolbarPart() override { return this; }

    // ---- IChangeListener: 'BnCh' refreshes the tools' keys.
    void ChannelChanged(IChangeChannel* channel, uint32_t kind, IKRUnknown* data) override;

    // ---- the toolbar's own virtual operations
    virtual void BeginStatusUpdate();
    virtual void EndStatusUpdate();
    virtual void SetCommandStatus(int32_t command, bool enabled, bool marked);
    virtual void EnableCommand(int32_t command, bool enabled);
    virtual bool OpenToolFlyout(TTopTool* tool, const TKRPoint& point);
    virtual bool CanSelectCommand(int32_t command);

    // ---- overrides
    const char* GetClassName() override;
    void DrawContent(IKRGraphicContext* context, const TKRRect& update) override;
    // The image control's, then the layout.
    void ReadSubParts(TKRiostream& stream) override;
    void HandleMouseDown(TKFFlagPair& result, const TKRPoint& point,
                         TKRPlatformEvent* event) override;
    // Neither Control nor Alt held.
    bool HasCursorAt(const TKRPoint& point, TKRPlatformEvent* event) override;
    void GetValue(void* value, uint32_t type) override;
    void SetValue(const void* value, uint32_t type, bool invalidate, bool notify) override;
    void SwapOrientation() override;
    void MouseEntered(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseMoved(const TKRPoint& point, TKRPlatformEvent* event) override;
    void MouseExited(TKRPlatformEvent* event) override;
    // The image control's, then off the bindings channel.
    void Disconnect() override;
    void ReadToken(uint32_t key, TKRiostream& stream) override;
    void WriteTokens(TKRiostream& stream) override;

    // ---- the toolbar's own operations
    void LoadToolsFromResource(int16_t recordID, TToolCommandList* list);
    void AddToolEntry(int32_t command, int32_t kind, const int16_t* imageIDs, uint16_t key,
                      const TKRString& name, int32_t clickCommand, bool alwaysEnabled, bool shadow,
                      bool relayout, TToolCommandList* list, int32_t insertBefore);
    void LayoutTools();
    // A tested corner without a flag raises KRErrBadParameter.
    void HitTestTool(const TKRPoint& point, TKRCountedPtr<TTopTool>& out, bool testCorner,
                     bool* cornerHit);
    void FindSelectedTool(TKRCountedPtr<TTopTool>& out);
    void UpdateMouseOverTool(const TKRPoint& point);
    void SetPressedTool(TTopTool* tool, bool pressed);
    bool HasCommand(int32_t command, bool anyItem);
    int32_t FindGroupOfCommand(int32_t command);
    bool FindToolForKey(uint16_t key, bool control, bool alt, int32_t& command,
                        int32_t& clickCommand);
    bool GetToolName(int32_t command, TKRString& name, int32_t& clickCommand);
    bool SetToolName(int32_t command, const TKRString& name);
    int16_t CountTools();
    int32_t GetFirstToolCommand();
    TKRPoint MaxToolSize(bool withGlows);
    void SetToolRecipientID(uint32_t id);
    // Null: no drag source or no candidate.
    TKFMouseAction* StartToolDrag(TTopTool* tool, const TKRPoint& point, bool pointInScreen);
    // The tool tip: the tool's name and key, placed below the middle of the tool.
    bool ShowHelp(TKRString& text, TKRPoint& point, const TKRPoint& mouse) override;

    // ---- fields
    bool IsActive() const { return fActive != 0; }
    bool IsCompact() const { return fCompact != 0; }
    void SetCompact(bool compact) { fCompact = compact; }
    int32_t GetSpacing() const { return fSpacing; }
    void SetSpacing(int32_t spacing) { fSpacing = spacing; }
    int32_t GetGroupGap() const { return fGroupGap; }
    bool GetAutoSize() const { return fAutoSize != 0; }
    void SetAutoSize(bool autoSize) { fAutoSize = autoSize; }
    uint32_t GetTint() const { return fTint; }
    void SetTint(uint32_t tint) { fTint = tint; }
    float GetFirstImageFactor() const { return fFirstFactor; }
    void SetFirstImageFactor(float factor) { fFirstFactor = factor; }
    float GetSecondImageFactor() const { return fSecondFactor; }
    void SetSecondImageFactor(float factor) { fSecondFactor = factor; }
    uint32_t GetImageMode() const { return fImageMode; }
    void SetImageMode(uint32_t mode) { fImageMode = mode; }
    int16_t GetRecordID() const { return fRecordID; }
    uint32_t GetRecipientID() const { return fRecipientID; }
    bool DimsWhenNotTarget() const { return fDimWhenNotTarget != 0; }
    const TKRString63& GetTitle() const { return fTitle; }
    const TKRArray<TToolGroup*>& GetGroups() const { return fGroups; }
    TTopTool* GetMouseOverTool() const { return fMouseOverTool.Get(); }
    TTopTool* GetPressedTool() const { return fPressedTool.Get(); }
    void SetToolbarHolder(IKFToolbarHolder* holder) { fHolder = holder; }
    IChangeChannel* GetBindingsChannel() const { return fBindingsChannel.Get(); }

private:
    void AppendToOpenGroup(TKRCountedPtr<TTopTool>& tool, int32_t groupPosition);
    void OpenGroup(int32_t groupPosition);
    void LeaveBindingsChannel();
    void Unlink(IKFResponder*& link, int32_t which);
    // Every tool in group and tool order; false from the visitor stops.
    template <class F> bool ForEachTool(F visit);

    IKFResponder* fToolRecipient;
    uint32_t fRecipientID;
    IKFResponder* fDragSource;
    uint8_t fActive;
    int16_t fRecordID;
    TKRArray<TToolGroup*> fGroups;
    int32_t fSelectedCommand;
    TToolGroup* fOpenGroup;
    TKRCountedPtr<TTopTool> fOpenFlyoutTool;
    TKRString63 fTitle;
    uint8_t fLastShadow;
    int32_t fSpacing;
    int32_t fGroupGap;
    TKRCountedPtr<TTopTool> fMouseOverTool;
    TKRCountedPtr<TTopTool> fPressedTool;
    int32_t fColumns;
    int32_t fRows;
    IKFToolbarHolder* fHolder;
    uint8_t fDimWhenNotTarget;
    uint8_t fAutoSize;
    uint8_t fCompact;
    uint32_t fTint;
    float fFirstFactor;
    float fSecondFactor;
    uint32_t fImageMode;
    TKRCountedPtr<IChangeChannel> fBindingsChannel;
};

// Posted by a click on a tool: presses tools under the mouse, opens a multi-item
// tool's pop-up when the button is held, drags a tool off, and on release sends the
// click command or selects the tool.
class TToolSelectAction : public TKFMouseAction {
public:
    // Over 30 ticks of holding opens the pop-up.
    static constexpr uint32_t kFlyoutDelay = 30;

    TToolSelectAction(TKFToolbarPart* toolbar, const TKRPoint& point);
    ~TToolSelectAction() override;

    TKFMouseAction* TrackMouse(int32_t phase, TKRPoint& anchor, TKRPoint& previous,
                               TKRPoint& current, bool moved) override;
    void DoIt() override;
    bool IsOverTool(const TKRPoint& point);

    TTopTool* GetTrackedTool() const { return fTracked.Get(); }
    bool IsCommandTool() const { return fCommandTool != 0; }
    bool PopUpShown() const { return fPopUpShown != 0; }

private:
    void PressUnlessMarked(TTopTool* tool);
    void ReleaseUnlessMarked(TTopTool* tool);

    TKRCountedPtr<TTopTool> fTracked;
    TKRCountedPtr<TTopTool> fSelected;
    TKRCountedPtr<TTopTool> fClicked;
    uint32_t fStartTick;
    TKRCountedPtr<TKFToolbarPart> fToolbar;
    uint8_t fPopUpShown;
    uint8_t fCommandTool;
    TKRRect fSlop;
};

// ---- the active toolbars

// In the order they became active; not counted.
extern TKRArray<TKFToolbarPart*> g_KFActiveToolbars;
// The proposed command while the application is asked whether it may be selected.
extern int32_t g_KFPendingToolCommand;

void KFBeginToolbarsStatusUpdate();
void KFEndToolbarsStatusUpdate();
void KFEnableToolbarCommand(int32_t command, bool enabled);
int32_t KFGetGlobalSelectedCommand();
bool KFCanSelectGlobalCommand(int32_t command);
// Changes the one selected tool command of the active toolbars; 0 clears it everywhere.
void KFSelectGlobalCommand(int32_t command, bool redraw);
bool KFFindToolbarKey(uint16_t key, bool control, bool alt, int32_t& command,
                      int32_t& clickCommand);
bool KFIsCommandInToolbarNamed(const TKRString& name, int32_t command);
// Equal up to the end of either text or a ':' in either.
bool KFToolbarNamesMatch(const TKRString& a, const TKRString& b);
