#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIWizardPage.hpp"

class KXCompQJDataModel;
class UIButtonActivationEvent;

// A step of the compatible unit's calibration wizard. Its next key starts
// the step's command; the unit's reports move the wizard on. Cancel stops
// whatever the unit was doing and goes back to the status page.
class KXCompQJCalibrationPage : public UIWizardPage {
public:
    static constexpr std::uint16_t kCancelKey = 6353;
    static constexpr std::uint16_t kNextKey = 6356;

    KXCompQJCalibrationPage(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name,
                            const std::string& helpPage);
    ~KXCompQJCalibrationPage() override;

    void RefreshData() override;
    void CancelEvent() override;
    virtual void UpdatePage() {}

    bool IsNextPressed() const { return m_nextPressed != 0; }
    bool IsNextDone() const { return m_nextDone != 0; }

protected:
    static KXCompQJDataModel* Model();
    // The command through the model's rules; false when it did not go out.
    static bool Send(std::uint32_t command, std::uint8_t argument);
    void ClearNextFlags() { m_nextPressed = m_nextDone = 0; }

private:
    void OnNextKey(UIButtonActivationEvent* event);
    void OnCancelKey(UIButtonActivationEvent* event);

    std::uint8_t m_nextPressed = 0;
    std::uint8_t m_nextDone = 0;
    std::uint32_t m_nextHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_cancelHandle = UIHandlerKey::kNoHandle;
};

// In front of both calibrations: their results and the keys into them.
class KXCompQJCalibrationStatus : public KXCompQJCalibrationPage {
public:
    static constexpr std::uint16_t kDataMask = 6303;
    static constexpr std::uint16_t kMessage = 6304;
    static constexpr std::uint16_t kWASKey = 6307;
    static constexpr std::uint16_t kValveKey = 6315;
    static constexpr std::uint16_t kWASResult = 6309;
    static constexpr std::uint16_t kValveResult = 6317;
    static constexpr std::uint16_t kNotCalibratedText = 6310;
    static constexpr std::uint16_t kFailedText = 6312;
    static constexpr std::uint16_t kCalibratedText = 6311;
    static constexpr std::uint16_t kNoWASValuesText = 5868;

    explicit KXCompQJCalibrationStatus(UIHandlerRouter* router);
    ~KXCompQJCalibrationStatus() override;

    void UpdatePage() override;
    void AcceptEvent() override;

private:
    void OnWASKey(UIButtonActivationEvent* event);
    void OnValveKey(UIButtonActivationEvent* event);
    void StartSteps(std::initializer_list<const char*> pages);

    UIBooleanDisposition m_wasPresent;
    UIIntegerDisposition m_wasState;
    UIIntegerDisposition m_valveState;
    UIBooleanDisposition m_failedValuesMark;
    UIBooleanDisposition m_failedMark;
    std::vector<std::uint32_t> m_handles;
};

// The WAS calibration's first step: the sensor type, detected or chosen.
class KXCompQJWASCalibration1 : public KXCompQJCalibrationPage {
public:
    static constexpr std::uint16_t kDataMask = 5802;
    static constexpr std::uint16_t kTypeList = 5903;
    static constexpr std::uint16_t kTypeCheck = 5910;
    static constexpr std::uint16_t kDetectKey = 5897;

    explicit KXCompQJWASCalibration1(UIHandlerRouter* router);
    ~KXCompQJWASCalibration1() override;

    void NextEvent() override;
    void UpdatePage() override;
    UIListField& GetTypeList() { return m_typeList; }
    UICheckField& GetTypeCheck() { return m_typeCheck; }

private:
    void OnDetect(UIButtonActivationEvent* event);

    UIListField m_typeList;
    UICheckField m_typeCheck;
    UIBooleanDisposition m_detectBlocked;
    UIIntegerDisposition m_wasType;
    std::uint32_t m_detectHandle = UIHandlerKey::kNoHandle;
};

// WAS steps 2 to 4: each sends its own command.
class KXCompQJWASCalibrationStep : public KXCompQJCalibrationPage {
public:
    KXCompQJWASCalibrationStep(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name,
                               std::uint32_t command);
    void NextEvent() override;

private:
    std::uint32_t m_command;
};

// The WAS calibration's result.
class KXCompQJWASCalibration5 : public KXCompQJCalibrationPage {
public:
    static constexpr std::uint16_t kDataMask = 6071;
    static constexpr std::uint16_t kResult = 6337;

    explicit KXCompQJWASCalibration5(UIHandlerRouter* router);
    void NextEvent() override;
    void UpdatePage() override;

private:
    UIBooleanDisposition m_notCalibrated;
};

class KXCompQJValveCalibration1 : public KXCompQJCalibrationPage {
public:
    static constexpr std::uint16_t kDataMask = 6072;
    explicit KXCompQJValveCalibration1(UIHandlerRouter* router);
    void NextEvent() override;
};

// The valve steps, six times the same page: each next starts one step, the
// next after a started step offers the following one.
class KXCompQJValveCalibration2 : public KXCompQJCalibrationPage {
public:
    static constexpr std::uint16_t kDataMask = 6075;
    static constexpr std::uint16_t kStepNumber = 6026;
    static constexpr std::int32_t kNoStep = 255;

    explicit KXCompQJValveCalibration2(UIHandlerRouter* router);
    void NextEvent() override;
    void UpdatePage() override;
    const UISimpleNumberField& GetStepNumber() const { return m_stepNumber; }

private:
    UIIntegerDisposition m_textA;
    UIIntegerDisposition m_textB;
    UIIntegerDisposition m_panel;
    UISimpleNumberField m_stepNumber;
};
