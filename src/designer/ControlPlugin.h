#pragma once

#include <QObject>
#include <QString>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <functional>

namespace stelvane {

// How Designer offers one value control: its class, header, default object name and factory.
struct TControlDescription {
  QString ClassName; // with its namespace, as .ui files and uic name it
  QString Header;    // as a program includes it against the installed package
  QString ObjectName;
  QString ToolTip;
  std::function<QWidget*(QWidget* Parent)> Create;
};

// One value control in Designer's widget box, under "Stelvane".
class ControlPlugin : public QObject, public QDesignerCustomWidgetInterface {
  Q_OBJECT
  Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
  ControlPlugin(TControlDescription Description, QObject* Parent);

  QString name() const override { return description.ClassName; }
  QString group() const override { return QStringLiteral("Stelvane"); }
  QString toolTip() const override { return description.ToolTip; }
  QString whatsThis() const override { return description.ToolTip; }
  QString includeFile() const override { return description.Header; }
  QIcon icon() const override { return {}; }
  bool isContainer() const override { return false; }
  QWidget* createWidget(QWidget* Parent) override { return description.Create(Parent); }
  bool isInitialized() const override { return initialized; }
  void initialize(QDesignerFormEditorInterface*) override { initialized = true; }
  QString domXml() const override;

private:
  TControlDescription description;
  bool initialized = false;
};

} // namespace stelvane
