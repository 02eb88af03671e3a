#pragma once
// "About Quillmap ...": the product's name, and how to reach its makers.

#include <QDialog>

class QTextEdit;
class QPushButton;

namespace quillmap {

class TfAProposDe : public QDialog {
  Q_OBJECT
 public:
  explicit TfAProposDe(QWidget* parent = nullptr);
  ~TfAProposDe() override;

  QTextEdit* RichEdit = nullptr;
  QPushButton* BitBtn1 = nullptr;

 protected:
  // The text is made anew at every show (never doubled).
  void showEvent(QShowEvent* e) override;
};

}  // namespace quillmap
