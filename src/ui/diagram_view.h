#pragma once
// The scroll box and the image of the diagram window in one widget. The
// image is the recorded diagram stretched to the image's size (the aspect
// is not kept); that size is the zoom. "Aligned", the image fills the
// visible area and follows it; otherwise it keeps its size and the scroll
// bars move over it. Only the visible part is ever drawn, straight from the
// recording: a zoomed image never exists as pixels, whatever its size.

#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap {

class TImageDiagramme : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // mesure must outlive the widget.
  TImageDiagramme(TTextMeasurer& mesure, QWidget* parent = nullptr);
  ~TImageDiagramme() override;

  // The picture shown becomes a copy of image (the recording can go on
  // changing without the view showing half of it).
  void MontreImage(const TMetafile& image);
  const TMetafile* Image() const { return image_.get(); }

  // The image's size in pixels (the zoom). Sizes beyond kTailleMax are held
  // at it: scroll bars count in 32 bits.
  int64_t Largeur() const;
  int64_t Hauteur() const;
  static constexpr int64_t kTailleMax = int64_t{1} << 30;
  bool Aligne() const { return aligne_; }
  // Aligned again: the image fills the visible area.
  void Aligner();
  // Stops the alignment and gives the image its own size.
  void FixeTaille(int64_t largeur, int64_t hauteur);

  // Scroll positions (pixels of the image at the view's top-left corner),
  // kept within their valid range.
  int PositionH() const;
  int PositionV() const;
  void FixePositions(int64_t h, int64_t v);

  // Mouse events in image coordinates.
  std::function<void(int x, int y)> SurMouvement;
  std::function<void(Qt::MouseButton bouton, int x, int y)> SurEnfoncement;
  // The wheel with Ctrl held: whole notches (positive away from the user),
  // the pointer in image and in view coordinates. Without Ctrl the wheel
  // scrolls.
  std::function<void(int crans, QPoint image, QPoint vue)> SurMolette;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void MetAJourBarres();
  QPoint VersImage(const QPoint& p) const;

  TTextMeasurer& mesure_;
  std::unique_ptr<TMetafile> image_;
  bool aligne_ = true;
  int64_t largeur_ = 0;
  int64_t hauteur_ = 0;
  int reste_molette_ = 0;  // a touchpad's part of a notch, kept for the next event
};

}  // namespace quillmap
