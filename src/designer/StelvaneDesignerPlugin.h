#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

namespace stelvane {

// The Designer plugin: the value controls TIOEdit, TIODisplay and TIOSlider, with their
// published properties in the property editor.
class StelvaneDesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
  Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
  explicit StelvaneDesignerPlugin(QObject* Parent = nullptr);

  QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets; }

private:
  QList<QDesignerCustomWidgetInterface*> widgets;
};

} // namespace stelvane
