// Namespace tray: tray icons, each a native resource.

function trayIconEvent(event) {
  const mapped = Object.assign({}, event);
  if (event.position) {
    mapped.position = new PhysicalPosition(event.position);
  }
  if (event.rect) {
    mapped.rect = {
      position: new PhysicalPosition(event.rect.position),
      size: new PhysicalSize(event.rect.size),
    };
  }
  return mapped;
}

class TrayIcon extends Resource {
  constructor(rid, id) {
    super(rid);
    this.id = id;
  }

  static async getById(id) {
    return invoke('plugin:tray|get_by_id', { id }).then((rid) =>
      rid ? new TrayIcon(rid, id) : null);
  }

  static async removeById(id) {
    return invoke('plugin:tray|remove_by_id', { id });
  }

  static async new(options) {
    const handler = new Channel();
    const copy = Object.assign({}, options);
    if (copy.menu) {
      copy.menu = itemReference(copy.menu);
    }
    if ('icon' in copy) {
      copy.icon = transformImage(copy.icon);
    }
    if (copy.action) {
      const action = copy.action;
      handler.onmessage = (event) => action(trayIconEvent(event));
      delete copy.action;
    }
    const [rid, id] = await withChannels([handler], () =>
      invoke('plugin:tray|new', { options: copy, handler }));
    return new TrayIcon(rid, id);
  }

  async setIcon(icon) {
    return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) });
  }

  async setMenu(menu) {
    return invoke('plugin:tray|set_menu', {
      rid: this.rid,
      menu: menu ? itemReference(menu) : menu,
    });
  }

  async setTooltip(tooltip) {
    return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip });
  }

  async setTitle(title) {
    return invoke('plugin:tray|set_title', { rid: this.rid, title });
  }

  async setVisible(visible) {
    return invoke('plugin:tray|set_visible', { rid: this.rid, visible });
  }

  async setTempDirPath(path) {
    return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path });
  }

  async setIconAsTemplate(asTemplate) {
    return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate });
  }

  async setIconWithAsTemplate(icon, asTemplate) {
    return invoke('plugin:tray|set_icon_with_as_template', {
      rid: this.rid,
      icon: transformImage(icon),
      asTemplate,
    });
  }

  async setShowMenuOnLeftClick(onLeft) {
    return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft });
  }
}
// The older name of the same member.
defineMethods(TrayIcon, { setMenuOnLeftClick: TrayIcon.prototype.setShowMenuOnLeftClick });

api.tray = namespace({ TrayIcon });
