#include "CormiraKX3UIApp/Pages/Guidance/KXCompQJCalibrationPages.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr const char* kStatusPage = "KXCompQJCalibrationStatus";
constexpr std::uint16_t kNothing = 0xFFFF;
constexpr std::uint16_t kEmptyText = 1247;

using Model = KXCompQJDataModel;

// The result text of a calibration state.
void AddResultTexts(UIIntegerDisposition& disposition, std::uint16_t output)
{
    disposition.AddVariableReference(Model::kNotCalibrated, output, KXCompQJCalibrationStatus::kNotCalibratedText);
    disposition.AddVariableReference(Model::kFailed, output, KXCompQJCalibrationStatus::kFailedText);
    disposition.AddVariableReference(Model::kCalibrated, output, KXCompQJCalibrationStatus::kCalibratedText);
}

}  // namespace

// Base

KXCompQJCalibrationPage::KXCompQJCalibrationPage(UIHandlerRouter* router, std::uint16_t dataMask,
                                                 const std::string& name, const std::string& helpPage)
    : UIWizardPage(router, dataMask, name, helpPage)
{
    if (router == nullptr)
        return;
    m_cancelHandle = router->AddHandler(this, &KXCompQJCalibrationPage::OnCancelKey, kCancelKey, GetPageHandle());
    m_nextHandle = router->AddHandler(this, &KXCompQJCalibrationPage::OnNextKey, kNextKey, GetPageHandle());
}

KXCompQJCalibrationPage::~KXCompQJCalibrationPage()
{
    if (GetRouter() == nullptr)
        return;
    GetRouter()->RemoveHandler(m_cancelHandle);
    GetRouter()->RemoveHandler(m_nextHandle);
}

KXCompQJDataModel* KXCompQJCalibrationPage::Model()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr ? &main->GetGuidanceCoordinator().GetCompQJDataModel() : nullptr;
}

bool KXCompQJCalibrationPage::Send(std::uint32_t command, std::uint8_t argument)
{
    KXCompQJDataModel* model = Model();
    return model != nullptr && model->SendCompQJCalibrationCommand(command, argument);
}

void KXCompQJCalibrationPage::RefreshData()
{
    ClearNextFlags();
    UpdatePage();
    UIWizardPage::RefreshData();
}

void KXCompQJCalibrationPage::OnNextKey(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    m_nextPressed = 1;
    NextEvent();
    m_nextDone = m_nextPressed;
    UpdatePage();
}

void KXCompQJCalibrationPage::OnCancelKey(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        CancelEvent();
}

void KXCompQJCalibrationPage::CancelEvent()
{
    KXCompQJDataModel* model = Model();
    if (model != nullptr && model->IsCommandOutstanding())
        model->SendCompQJCalibrationCommand(Model::kStop, 0);
    MaskManagerGoToWizardPage(kStatusPage);
}

// Status

KXCompQJCalibrationStatus::KXCompQJCalibrationStatus(UIHandlerRouter* router)
    : KXCompQJCalibrationPage(router, kDataMask, kStatusPage, {}),
      m_wasState(Model::kNotCalibrated),
      m_valveState(Model::kNotCalibrated)
{
    m_wasPresent.AddEnableObject(true, kValveKey);
    m_wasPresent.AddVariableReference(true, kMessage, kNothing);
    m_wasPresent.AddDisableObject(false, kValveKey);
    m_wasPresent.AddVariableReference(false, kMessage, kNoWASValuesText);
    AddResultTexts(m_wasState, kWASResult);
    AddResultTexts(m_valveState, kValveResult);
    m_failedValuesMark.AddShowObject(true, 6098);
    m_failedValuesMark.AddHideObject(false, 6098);
    m_failedMark.AddShowObject(true, 6456);
    m_failedMark.AddHideObject(false, 6456);
    if (router == nullptr)
        return;
    const std::uint16_t page = GetPageHandle();
    m_handles = {router->AddHandler(this, &KXCompQJCalibrationStatus::OnWASKey, kWASKey, page),
                 router->AddHandler(this, &KXCompQJCalibrationStatus::OnValveKey, kValveKey, page)};
}

KXCompQJCalibrationStatus::~KXCompQJCalibrationStatus()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_handles)
            GetRouter()->RemoveHandler(handle);
}

void KXCompQJCalibrationStatus::UpdatePage()
{
    const KXCompQJDataModel* model = Model();
    if (model == nullptr)
        return;
    m_wasPresent.SetValue(model->AreWASValuesPresent());
    m_wasState.SetValue(model->GetWASState());
    m_valveState.SetValue(model->GetValveState());
    bool valuesMark = false;
    if (model->GetValveState() == Model::kFailed)
        valuesMark = model->AreValveValuesPresent();
    else if (model->GetWASState() == Model::kFailed)
        valuesMark = model->AreWASValuesPresent();
    m_failedValuesMark.SetValue(valuesMark);
    m_failedMark.SetValue(model->GetWASState() == Model::kFailed || model->GetValveState() == Model::kFailed);
}

void KXCompQJCalibrationStatus::StartSteps(std::initializer_list<const char*> pages)
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetGuidanceCoordinator().RefreshSteeringPages();
    MaskManagerRemoveWizardPagesAfterCurrent();
    for (const char* page : pages)
        MaskManagerAddWizardPage(page);
    MaskManagerNextWizardPage();
}

void KXCompQJCalibrationStatus::OnWASKey(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        StartSteps({"KXCompQJWASCalibration1", "KXCompQJWASCalibration2", "KXCompQJWASCalibration3",
                    "KXCompQJWASCalibration4", "KXCompQJWASCalibration5"});
}

void KXCompQJCalibrationStatus::OnValveKey(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        StartSteps({"KXCompQJValveCalibration1", "KXCompQJValveCalibration2"});
}

void KXCompQJCalibrationStatus::AcceptEvent()
{
    Send(Model::kStop, 0);
    MaskManagerEndWizard();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->RefreshAllPages();
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXCompQJSettings");
    MaskManagerStartWizard();
}

// WAS steps

KXCompQJWASCalibration1::KXCompQJWASCalibration1(UIHandlerRouter* router)
    : KXCompQJCalibrationPage(router, kDataMask, "KXCompQJWASCalibration1", {}),
      m_typeList(*router, kTypeList, 0),
      m_typeCheck(*router, kTypeCheck),
      m_wasType(Model::kUnknownWASType)
{
    m_detectBlocked.AddDisableObject(true, kDetectKey);
    m_detectBlocked.AddEnableObject(false, kDetectKey);
    m_wasType.AddShowObject(Model::kUnknownWASType, 6455);
    m_wasType.AddHideObject(Model::kUnknownWASType, 6322);
    m_wasType.AddVariableReference(Model::kUnknownWASType, 5895, kEmptyText);
    m_wasType.AddHideObject(0, 6455);
    m_wasType.AddHideObject(0, 6322);
    m_wasType.AddVariableReference(0, 5895, 6067);
    for (std::int32_t type = 1; type <= 4; ++type) {
        m_wasType.AddShowObject(type, 6455);
        m_wasType.AddShowObject(type, 6322);
        m_wasType.AddVariableReference(type, 5895, 5896);
    }
    m_detectHandle = router->AddHandler(this, &KXCompQJWASCalibration1::OnDetect, kDetectKey, GetPageHandle());
}

KXCompQJWASCalibration1::~KXCompQJWASCalibration1()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_detectHandle);
}

void KXCompQJWASCalibration1::OnDetect(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        Send(Model::kStart, Model::kDetectWASType);
}

void KXCompQJWASCalibration1::NextEvent()
{
    KXCompQJDataModel* model = Model();
    if (model == nullptr)
        return;
    const std::uint16_t type = model->GetWASType();
    // An unknown sensor type cannot be calibrated.
    if (type > 4)
        return;
    if (type != 0) {
        std::uint16_t chosen = type;
        const bool checked = m_typeCheck.IsChecked();
        if (m_typeList.GetSelectedIndex() == 0)
            chosen = checked ? 2 : 1;
        else if (m_typeList.GetSelectedIndex() == 1)
            chosen = checked ? 4 : 3;
        model->RequestSettingChange(Model::kWASType, chosen);
    }
    Send(Model::kStart, Model::kStartWAS);
}

void KXCompQJWASCalibration1::UpdatePage()
{
    const KXCompQJDataModel* model = Model();
    if (model == nullptr)
        return;
    m_detectBlocked.SetValue(model->IsBusy());
    m_wasType.SetValue(model->GetWASType());
}

KXCompQJWASCalibrationStep::KXCompQJWASCalibrationStep(UIHandlerRouter* router, std::uint16_t dataMask,
                                                       const std::string& name, std::uint32_t command)
    : KXCompQJCalibrationPage(router, dataMask, name, {}), m_command(command)
{
}

void KXCompQJWASCalibrationStep::NextEvent() { Send(m_command, 0); }

KXCompQJWASCalibration5::KXCompQJWASCalibration5(UIHandlerRouter* router)
    : KXCompQJCalibrationPage(router, kDataMask, "KXCompQJWASCalibration5", {})
{
    m_notCalibrated.AddVariableReference(true, kResult, 6338);
    m_notCalibrated.AddVariableReference(false, kResult, 6339);
}

void KXCompQJWASCalibration5::NextEvent() { MaskManagerGoToWizardPage(kStatusPage); }

void KXCompQJWASCalibration5::UpdatePage()
{
    if (const KXCompQJDataModel* model = Model())
        m_notCalibrated.SetValue(model->GetWASState() != Model::kCalibrated);
}

// Valve steps

KXCompQJValveCalibration1::KXCompQJValveCalibration1(UIHandlerRouter* router)
    : KXCompQJCalibrationPage(router, kDataMask, "KXCompQJValveCalibration1", {})
{
}

void KXCompQJValveCalibration1::NextEvent() { Send(Model::kStart, Model::kStartValve); }

KXCompQJValveCalibration2::KXCompQJValveCalibration2(UIHandlerRouter* router)
    : KXCompQJCalibrationPage(router, kDataMask, "KXCompQJValveCalibration2", {}),
      m_textA(kNoStep),
      m_textB(kNoStep),
      m_stepNumber(kStepNumber, 0)
{
    for (std::int32_t step = 0; step <= 5; ++step) {
        m_textA.AddVariableReference(step, 6014, step <= 2 ? 6015 : 6016);
        m_textB.AddVariableReference(step, 6185, step <= 2 ? 6007 : 6013);
    }
    m_textA.AddVariableReference(Model::kValveSteps, 6014, 6090);
    m_textB.AddVariableReference(Model::kValveSteps, 6185, 6090);
    m_textA.AddVariableReference(kNoStep, 6014, kNothing);
    m_textB.AddVariableReference(kNoStep, 6185, kNothing);
    constexpr std::uint16_t kPanels[] = {6011, 6380, 6350};
    for (std::int32_t panel = 0; panel < 3; ++panel)
        for (std::int32_t i = 0; i < 3; ++i) {
            if (i == panel)
                m_panel.AddShowObject(panel, kPanels[i]);
            else
                m_panel.AddHideObject(panel, kPanels[i]);
        }
}

void KXCompQJValveCalibration2::NextEvent()
{
    const KXCompQJDataModel* model = Model();
    if (model == nullptr)
        return;
    if (!IsNextDone()) {
        Send(Model::kValveStep, model->GetValveStep());
        return;
    }
    if (model->GetValveStep() < Model::kValveSteps) {
        ClearNextFlags();
        UpdatePage();
        return;
    }
    MaskManagerGoToWizardPage(kStatusPage);
}

void KXCompQJValveCalibration2::UpdatePage()
{
    const KXCompQJDataModel* model = Model();
    if (model == nullptr)
        return;
    const std::int32_t step = model->GetValveStep();
    const std::int32_t result = model->GetLastResult();
    if (IsNextDone()) {
        if (result == Model::kStopped) {
            // A stopped step is offered again.
            ClearNextFlags();
        } else {
            m_panel.SetValue(0);
            if (result == Model::kCompleted) {
                m_textA.SetValue(Model::kValveSteps);
                m_textB.SetValue(step);
            } else {
                m_textB.SetValue(kNoStep);
            }
            return;
        }
    }
    m_panel.SetValue(result == Model::kNoResult ? 2 : result);
    m_textA.SetValue(step);
    m_textB.SetValue(step);
    m_stepNumber.SetValue(step + 1);
}
