#pragma once

#include "KeptDialog.h"

namespace mod_AuralisAPI {
struct OpeningContext;
}
class QComboBox;

// The Open URL dialog: the typist types or pastes a file name or web address, or switches to the
// Open File dialog. Enter and Esc do nothing; only its three buttons close it.
class frmOpenURL : public KeptDialog {
    Q_OBJECT

public:
    // Centred over context.window, which also parents it.
    explicit frmOpenURL(mod_AuralisAPI::OpeningContext& context);

private:
    void BuildControls();

    mod_AuralisAPI::OpeningContext& context_;
    QComboBox* cmbOpenURL_ = nullptr;
};
