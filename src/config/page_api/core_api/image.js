// Namespace image: images as native resources, and image arguments.

class Image extends Resource {
  constructor(rid) {
    super(rid);
  }

  static async new(rgba, width, height) {
    return invoke('plugin:image|new', { rgba, width, height }).then((rid) => new Image(rid));
  }

  static async fromBytes(bytes) {
    return invoke('plugin:image|from_bytes', { bytes }).then((rid) => new Image(rid));
  }

  static async fromPath(path) {
    return invoke('plugin:image|from_path', { path }).then((rid) => new Image(rid));
  }

  async rgba() {
    return invoke('plugin:image|rgba', { rid: this.rid }).then((bytes) => new Uint8Array(bytes));
  }

  async size() {
    return invoke('plugin:image|size', { rid: this.rid });
  }
}

function transformImage(image) {
  if (image == null) {
    return null;
  }
  if (typeof image === 'string') {
    return image;
  }
  return image instanceof Image ? image.rid : image;
}

api.image = namespace({ Image, transformImage });
